package com.mobgates.launcher;

import android.app.Activity;
import java.io.File;
import java.net.URISyntaxException;

// The game's activity: loads the game's native library, hands it the command line and the package, and drives
// the run from a thread of its own, as a phone's activity does: start, a frame at a time, away and back, end.
// When the system ends the app (SIGTERM, Ctrl-C) the run is wound down before the process goes: the prefs
// closed, the analytics log whole.
//   -Dmobgates.away=FRAME:MILLIS[,FRAME:MILLIS...]   after that frame the app goes to the background for that
//                                                   long (as when the player switches apps), then comes back
public class GameActivity extends Activity {
    private static volatile boolean ending;

    public static void main(String[] args) throws InterruptedException {
        System.loadLibrary("mobgates_game");
        String pkg = packagePath();
        long[][] away = awayTimes(System.getProperty("mobgates.away", ""));
        int[] code = {1};
        Thread game = new Thread(() -> code[0] = play(args, pkg, away), "game");
        Thread onEnd = new Thread(() -> {
            ending = true;
            try {
                game.join(10_000);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }, "end");
        Runtime.getRuntime().addShutdownHook(onEnd);
        game.start();
        game.join();
        System.exit(code[0]);
    }

    private static int play(String[] args, String pkg, long[][] away) {
        long run = open(args, pkg);
        int code = start(run);
        if (code < 0) {
            code = 0;
            long frame = 0;
            int next = 0;
            while (!ending && iterate(run)) {
                frame++;
                if (next < away.length && away[next][0] == frame) {
                    suspend(run, true);
                    try {
                        Thread.sleep(away[next][1]);
                    } catch (InterruptedException e) {
                        Thread.currentThread().interrupt();
                    }
                    suspend(run, false);
                    next++;
                }
            }
        }
        return end(run, code);
    }

    private static long[][] awayTimes(String spec) {
        if (spec.isEmpty()) return new long[0][];
        String[] parts = spec.split(",");
        long[][] out = new long[parts.length][];
        for (int i = 0; i < parts.length; i++) {
            String[] p = parts[i].split(":");
            try {
                if (p.length != 2) throw new NumberFormatException(parts[i]);
                out[i] = new long[] {Long.parseLong(p[0].trim()), Long.parseLong(p[1].trim())};
            } catch (NumberFormatException e) {
                System.err.println("mobgates-java: -Dmobgates.away: expected FRAME:MILLIS, got " + parts[i]);
                System.exit(2);
            }
        }
        return out;
    }

    // The jar (or folder) this class came from: the package, where the assets are.
    private static String packagePath() {
        try {
            File f = new File(GameActivity.class.getProtectionDomain().getCodeSource().getLocation().toURI());
            return f.getPath();
        } catch (URISyntaxException | SecurityException | NullPointerException e) {
            return "";
        }
    }

    private static native long open(String[] args, String packagePath);

    private static native int start(long run);

    private static native boolean iterate(long run);

    private static native void suspend(long run, boolean away);

    private static native int end(long run, int code);
}
