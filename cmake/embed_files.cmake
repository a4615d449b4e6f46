# Writes OUTPUT, a C++ file that defines dix::lookixd::<NAME> as the bytes of
# each file in FILES (NAME=PATH pairs, separated by ';'), so that a program
# carries them with no file to find at run time.
set(code "// Made by cmake/embed_files.cmake from lookixd/http/web/; edit those files.\n")
string(APPEND code "#include \"lookixd/http/http_assets.h\"\n\nnamespace dix::lookixd {\n")
foreach(pair IN LISTS FILES)
  string(REPLACE "=" ";" name_and_path "${pair}")
  list(GET name_and_path 0 name)
  list(GET name_and_path 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND code "namespace {\nconstexpr char ${name}Bytes[] = {${bytes} 0};\n}\n")
  string(APPEND code "const std::string_view ${name}(${name}Bytes, ${size});\n")
endforeach()
string(APPEND code "}  // namespace dix::lookixd\n")
file(WRITE "${OUTPUT}.new" "${code}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
