package com.mobgates.engine;

import android.app.Activity;

// The engine's player: it owns the running activity.
public final class GamePlayer {
    public static final Activity currentActivity = new Activity();

    private GamePlayer() {}
}
