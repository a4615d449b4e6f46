# CC-CEDICT-style UTF-8 lines as dictfmt -j input: the headword and every
# sense become index words of the entry, the line itself its definition.
/^#/ { next }
{
  space = index($0, " ")
  slash = index($0, "/")
  if (space == 0 || slash == 0) next
  words = substr($0, slash + 1)
  sub(/\/$/, "", words)
  gsub(/:/, " ", words)
  gsub(/\//, "%%%", words)
  print ":" substr($0, 1, space - 1) "%%%" words ":" substr($0, space)
}
