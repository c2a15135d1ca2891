-- Released in 0f91834: never edit this file; a change to the schema is a new version.
-- Schema version 2: the server's exam counter ("ContadorExames").
-- One row: the number of the last exam given, so that workstations sharing a server never give
-- the same one (ExamCounter).
CREATE TABLE "ContadorExames" ("Ultimo" integer NOT NULL);
INSERT INTO "ContadorExames" ("Ultimo") VALUES (0);
