// Key events that reached the process outside its windows' own messages,
// for the test aid's report (HALVANE_REPORT's key_events): 0 for a run
// whose watchdog never read a key, and for every run inside another
// program's window.
//
// Where keys come from differs, so the count is taken where they arrive:
// on the system's own calls the key state is the system's, and what reached
// the process is what the watchdog's reads returned (key_events_reads.cpp);
// in the Linux layer it is every event its record of keys delivered, read
// or not (key_events_record.cpp).
#pragma once

// The count over the run so far.
unsigned long KeyEventsReceived();
