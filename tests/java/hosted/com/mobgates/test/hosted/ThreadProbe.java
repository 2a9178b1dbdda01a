package com.mobgates.test.hosted;

// Started by the launcher's boot in place of the game's activity, from a package of its own: its native
// library calls the makers' classes from a thread the native side started, and prints what each way found.
public final class ThreadProbe {
    private ThreadProbe() {}

    public static void main(String[] args) {
        System.loadLibrary("mobgates_thread_probe");
        System.out.print(probe());
        System.out.flush();
        System.exit(0);
    }

    private static native String probe();
}
