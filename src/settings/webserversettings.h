#pragma once

// Section Web of lapora.ini: the live results web server for phones and the limits of its
// process (lapora-live): what strangers' devices may hold of it. Part of the program settings;
// the web server pane writes the section at each change.
struct WebServerSettings {
    bool ch_web_server = false;
    int ed_web_port = 8080; // 1..65535
    int ed_web_max_clients = 500; // connections, 1..20000
    int ed_web_idle_s = 60; // seconds without a request (a WebSocket: without an answer to a ping), 5..3600
    int ed_web_max_request_line = 8192; // bytes, 256..65536
    int ed_web_max_headers = 32768; // bytes of all header lines, 1024..1048576
    int ed_web_max_body = 65536; // bytes, 0..16777216
    int ed_web_max_unanswered = 4; // pipelined requests answered while earlier answers are unsent, 1..100
    int ed_web_send_cap_kb = 1024; // unsent KiB per connection, 64..65536
    int ed_web_max_memory_mb = 1024; // address space of the web process, 256..65536

    bool operator==(const WebServerSettings &) const = default;
};
