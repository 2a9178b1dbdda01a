package com.mobgates.engine;

// What the native game offers the Java side: its clock and frame loop, its screen, the simulated ad network
// and the overlay that shows native UI. Registered by the bridge when it starts the JVM.
public final class Host {
    private Host() {}

    // Game time in seconds (the frame loop's clock).
    public static native double gameTime();

    // Runs `work` on the game's main thread in the first frame whose game time is at least now + delay.
    public static native void later(double delay, Runnable work);

    public static native int screenHeight();

    public static native void quit();

    // The ads simulation for one ad unit: {fill, latency, rewarded to the end, click, show time, duration},
    // booleans as 0 or 1.
    public static native double[] unitBehaviour(String unit);

    // What load number nth (from 0) of that unit gets from the simulation: a failure text, or null for a fill.
    public static native String unitAnswer(String unit, int nth);

    // The multi-network SDK's timing: {ready after, retry after}, in game seconds.
    public static native double[] sdkTiming();

    // The overlay: a toast, a pop-up with one to three buttons, the quit dialog in a language. The player's
    // answer comes back on the main thread through `answer`.
    public static native void showToast(int showTime, String message);

    public static native void showPopup(String title, String message, String[] buttons, Answer answer);

    public static native void showQuitDialog(int language, Answer answer);

    // A full-screen ad on the game's screen (format 1 interstitial, 2 rewarded video), as its own ads SDK shows
    // one: the app pauses, the overlay draws it, the player or the simulated viewer closes it with the unit's
    // simulated timing. False, showing nothing, while another full-screen ad is up. `listener` hears on the
    // main thread.
    public static native boolean showFullScreen(int format, String unit, FullScreen listener);

    public interface FullScreen {
        void clicked();

        void closed(boolean rewarded);
    }

    // "GetBannerHeight" of the support library, in density-independent pixels.
    public static native int bannerHeight();

    // Counts the game keeps of the support objects and quit objects made.
    public static native void supportCreated();

    public static native void quitCreated();

    public interface Answer {
        void answer(int code);
    }
}
