-- The tables a user would build with the sqlite3 shell to look dict.u8 up:
-- the full-text index over the senses of fts5.sql for English words, and
-- the lines by headword, with a B-tree index on it, for Chinese words
-- (a prefix is a range of headwords).
.read fts5.sql
CREATE TABLE heads(headword TEXT, line TEXT);
INSERT INTO heads(headword, line)
  SELECT substr(line, 1, instr(line, ' ') - 1), line FROM raw WHERE line NOT LIKE '#%';
CREATE INDEX heads_by_headword ON heads(headword);
