-- Released in ec59518: never edit this file; a change to the schema is a new version.
-- Schema version 3: wrong passwords in a row per login ("TentativasLogin").
-- "Ultima" is when the last wrong password came, in milliseconds since 1970 (UTC); the count
-- slows the login's next tries down (LoginThrottle).
CREATE TABLE "TentativasLogin" ("Login" varchar(255) PRIMARY KEY, "Falhas" integer NOT NULL, "Ultima" bigint NOT NULL);
