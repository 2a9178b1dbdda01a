package android.app;

// The running activity of the app: one object for the whole run.
public class Activity {
    private volatile boolean finishing;

    public void finish() {
        finishing = true;
    }

    public boolean isFinishing() {
        return finishing;
    }
}
