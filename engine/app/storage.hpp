// SPDX-License-Identifier: MIT
// Told when a file in the data folder has been committed (a prefs write, an analytics line), so that a front
// end keeping that folder elsewhere (a web page's browser storage) copies it out right after, not on a timer.
// The listener runs on the thread that wrote; it should only note the fact.
#pragma once

namespace engine {

class Storage {
  public:
    using Listener = void (*)();
    static void set_listener(Listener l);
    static void committed();
};

}  // namespace engine
