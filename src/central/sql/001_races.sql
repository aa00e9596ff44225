-- The races of a chain of tracks, one row per race and installation. Every track PC is one
-- installation (its own UUID); a race id is unique only within its installation. A row is
-- replaced only by a higher revision of the same race (names edited, the race stored again).
-- Times of day are the track's local time; durations and lap times are milliseconds.

CREATE TABLE lapora_installations (
    installation_id uuid PRIMARY KEY,
    track_code text NOT NULL,
    track_name text NOT NULL DEFAULT '',
    program_version text NOT NULL DEFAULT '',
    first_seen timestamptz NOT NULL DEFAULT now(),
    last_upload timestamptz
);

CREATE TABLE lapora_races (
    race_key bigserial PRIMARY KEY,
    installation_id uuid NOT NULL REFERENCES lapora_installations,
    track_code text NOT NULL,
    race_id text NOT NULL,
    revision integer NOT NULL CHECK (revision > 0),
    race_number integer NOT NULL,
    race_date date NOT NULL,
    start_at timestamp,
    end_at timestamp,
    cool_down_ms integer,
    virtual_duration_ms integer,
    race_laps numeric(10, 2),
    lap_length_m integer,
    track_name text NOT NULL DEFAULT '',
    autostart_kart smallint,
    price numeric(18, 4),
    currency text NOT NULL DEFAULT '',
    note text NOT NULL DEFAULT '',
    program_version text NOT NULL DEFAULT '',
    saved_at timestamp,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    UNIQUE (installation_id, race_id)
);
CREATE INDEX lapora_races_track_day ON lapora_races (track_code, race_date);
CREATE INDEX lapora_races_day ON lapora_races (race_date);

-- Every kart that drove the race, with its driver and its result.
CREATE TABLE lapora_karts (
    race_key bigint NOT NULL REFERENCES lapora_races ON DELETE CASCADE,
    kart smallint NOT NULL,
    driver_name text NOT NULL DEFAULT '',
    -- The name in lower case without Czech accents ("novák" -> "novak"), for searching.
    driver_search text NOT NULL DEFAULT '',
    position smallint NOT NULL,
    laps integer NOT NULL,
    total_ms bigint NOT NULL,
    best_lap_ms integer,
    best_lap integer,
    average_lap_ms integer,
    PRIMARY KEY (race_key, kart)
);
CREATE INDEX lapora_karts_driver ON lapora_karts (driver_search text_pattern_ops);
CREATE INDEX lapora_karts_best_lap ON lapora_karts (best_lap_ms) WHERE best_lap_ms IS NOT NULL;

-- One row per lap of a kart: lap 0 is the zero lap (from the start to the kart's first pass).
CREATE TABLE lapora_laps (
    race_key bigint NOT NULL REFERENCES lapora_races ON DELETE CASCADE,
    kart smallint NOT NULL,
    lap integer NOT NULL,
    lap_ms integer NOT NULL,
    PRIMARY KEY (race_key, kart, lap)
);
CREATE INDEX lapora_laps_lap_ms ON lapora_laps (lap_ms) WHERE lap > 0;

-- PIT lane events in the order they happened.
CREATE TABLE lapora_pits (
    race_key bigint NOT NULL REFERENCES lapora_races ON DELETE CASCADE,
    event integer NOT NULL,
    kart smallint NOT NULL,
    direction text NOT NULL DEFAULT '',
    visit_number integer,
    entry_time time(3),
    exit_time time(3),
    laps_so_far integer,
    status text NOT NULL DEFAULT '',
    ramp integer,
    PRIMARY KEY (race_key, event)
);
