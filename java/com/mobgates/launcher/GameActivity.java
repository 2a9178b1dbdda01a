package com.mobgates.launcher;

import android.app.Activity;
import java.io.File;
import java.net.URISyntaxException;

// The game's activity: loads the game's native library, hands it the command line and the package, and runs
// the game on a thread of its own, as a phone's activity does. The native side is one session: start, then
// a frame at a time, then the end with the exit code.
public class GameActivity extends Activity {
    public static void main(String[] args) throws InterruptedException {
        System.loadLibrary("mobgates_game");
        int[] code = {1};
        Thread game = new Thread(() -> code[0] = run(args, packagePath()), "game");
        game.start();
        game.join();
        System.exit(code[0]);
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

    // The whole run on the calling thread: flags as the mobgates command takes them; the process exit code.
    private static native int run(String[] args, String packagePath);
}
