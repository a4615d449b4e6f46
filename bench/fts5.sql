-- SQLite's full-text index over the senses of dict.u8 (CC-CEDICT-style
-- UTF-8 lines), the way a user would build one with the sqlite3 shell.
PRAGMA journal_mode=OFF;
PRAGMA synchronous=OFF;
CREATE TEMP TABLE raw(line TEXT);
.mode ascii
.separator "\037" "\n"
.import dict.u8 raw
CREATE VIRTUAL TABLE entries USING fts5(headword UNINDEXED, senses);
INSERT INTO entries(headword, senses)
  SELECT substr(line, 1, instr(line, ' ') - 1), substr(line, instr(line, '/'))
  FROM raw WHERE line NOT LIKE '#%';
