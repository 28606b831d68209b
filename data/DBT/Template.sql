-- The new-album database at schema version 2. The build turns this file into DBT/Template.db of the program
-- folder, enciphered with the default database password; every new album's database is a copy of it.
-- PHOTOT: positions 0 to 46 are fixed (readers take the attribute columns by position; PCol1 is position 7).
-- Index names carry their table's name because the engine keeps index names per database; file names are looked
-- up without regard to case (albums made on Windows).

CREATE TABLE FOLDERT (
    FolderNo INTEGER,
    FolderMei TEXT,
    FolderType TEXT,
    ParentNo INTEGER,
    POrder INTEGER
);

CREATE TABLE PHOTOT (
    PhotoNo INTEGER,
    FolderNo INTEGER,
    PrintFlg INTEGER,
    NohinFlg INTEGER,
    PListNo INTEGER,
    DigestFlg INTEGER,
    PhotoFileName TEXT,
    PCol1 TEXT,
    PCol2 TEXT,
    PCol3 TEXT,
    PCol4 TEXT,
    PCol5 TEXT,
    PCol6 TEXT,
    PCol7 TEXT,
    PCol8 TEXT,
    PCol9 TEXT,
    PCol10 TEXT,
    PCol11 TEXT,
    PCol12 TEXT,
    PCol13 TEXT,
    PCol14 TEXT,
    PCol15 TEXT,
    PCol16 TEXT,
    PCol17 TEXT,
    PCol18 TEXT,
    PCol19 TEXT,
    PCol20 TEXT,
    PCol21 TEXT,
    PCol22 TEXT,
    PCol23 TEXT,
    PCol24 TEXT,
    PCol25 TEXT,
    PCol26 TEXT,
    PCol27 TEXT,
    PCol28 TEXT,
    PCol29 TEXT,
    PCol30 TEXT,
    PCol31 TEXT,
    PCol32 TEXT,
    PCol33 TEXT,
    PCol34 TEXT,
    PCol35 TEXT,
    PCol36 TEXT,
    PCol37 TEXT,
    PCol38 TEXT,
    PCol39 TEXT,
    PCol40 TEXT,
    NewPageFlg INTEGER,
    DaihyoFlg INTEGER
);

CREATE TABLE DRAFTT (
    DraftNo INTEGER,
    PhotoNo INTEGER,
    DraftFileName TEXT,
    DCol1 TEXT,
    DCol2 TEXT,
    DCol3 TEXT,
    DCol4 TEXT,
    DCol5 TEXT
);

CREATE TABLE DIGESTT (
    PhotoNo INTEGER,
    POrder INTEGER,
    Mokuji TEXT,
    NewPageFlg INTEGER
);

CREATE TABLE Data (
    Ver INTEGER,
    Memo TEXT
);
INSERT INTO Data (Ver, Memo) VALUES (2, '');

CREATE INDEX PHOTOT_PhotoNo ON PHOTOT (PhotoNo);
CREATE INDEX PHOTOT_PhotoFileName ON PHOTOT (PhotoFileName COLLATE NOCASE);
CREATE INDEX PHOTOT_FolderNo ON PHOTOT (FolderNo);
CREATE INDEX FOLDERT_FolderNo ON FOLDERT (FolderNo);
CREATE INDEX FOLDERT_ParentNo ON FOLDERT (ParentNo);
CREATE INDEX FOLDERT_FolderMei ON FOLDERT (FolderMei);
CREATE INDEX DRAFTT_DraftNo ON DRAFTT (DraftNo);
CREATE INDEX DRAFTT_DraftFileName ON DRAFTT (DraftFileName COLLATE NOCASE);
