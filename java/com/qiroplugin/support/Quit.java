package com.qiroplugin.support;

import com.mobgates.engine.GamePlayer;
import com.mobgates.engine.Host;

// Made when the app is to end: it finishes the activity.
public class Quit {
    public Quit() {
        Host.quitCreated();
        GamePlayer.currentActivity.finish();
    }
}
