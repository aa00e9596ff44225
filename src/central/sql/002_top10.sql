-- The TOP 10 tables of each installation as the track keeps them: replaced whole whenever the
-- track's TOP 10 changes.
CREATE TABLE lapora_top10 (
    installation_id uuid NOT NULL REFERENCES lapora_installations,
    entry integer NOT NULL,
    track_name text NOT NULL DEFAULT '',
    race_date date,
    active boolean NOT NULL DEFAULT true,
    rank integer,
    race_number integer,
    kart smallint,
    lap_ms integer,
    driver_name text NOT NULL DEFAULT '',
    PRIMARY KEY (installation_id, entry)
);

-- The races of one track in order of time, for a track's day lists and its best laps.
CREATE INDEX lapora_races_installation_day ON lapora_races (installation_id, race_date, race_number);
