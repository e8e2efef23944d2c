// The embedded engine keeps its lock table and its other shared files in one folder,
// FIREBIRD_LOCK or /tmp/firebird. The server package's service makes that folder
// firebird:firebird 0770, and a desktop user outside that group then cannot open any database
// in-process ("operating system directive access failed -Permission denied -/tmp/firebird/").
//
// Such a user gets a lock folder of their own: $XDG_RUNTIME_DIR/velmora-firebird, or else
// /tmp/velmora-firebird-<uid>, made 0700 and taken only when it is a real folder owned by the
// user. A lock folder is what lets engines in several processes share a database file; with
// another folder, this process's engine no longer sees the others' locks. That is safe only
// where the engine holds every database file it opens exclusively: Firebird 3 in Super mode
// takes an exclusive lock on the file itself, so that any other engine (the server, another
// program, whatever its lock folder or mode) is refused it, and is refused itself while
// another engine holds it. In SuperClassic and Classic mode the engine takes a shared lock
// and relies on the lock folder alone, so the folder is then never changed.
#pragma once

#include <string>

namespace velmora {

// To be called before the Firebird client's first use (it reads FIREBIRD_LOCK once). Where
// the engine's lock folder cannot be used by this user and the engine runs in Super mode,
// points FIREBIRD_LOCK at the user's own folder and returns it; otherwise returns empty text
// and changes nothing.
std::string PrepararCarpetaBloqueos();

// Whether the engine that this process would load holds its database files exclusively: the
// ServerMode of its configuration is Super (ThreadedDedicated), its default. Read by a child
// process, since reading the configuration fixes the lock folder for good.
bool MotorExclusivo();

}  // namespace velmora
