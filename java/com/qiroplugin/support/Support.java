package com.qiroplugin.support;

import android.app.Activity;
import com.mobgates.engine.AnswerThread;
import com.mobgates.engine.Host;

// The makers' support library: toasts, pop-ups with one to three buttons and the quit dialog, shown over the
// game; the answers go to the listener from the library's own thread.
public class Support {
    private final Activity activity;
    private final IOnSupport listener;
    private final AnswerThread ui = new AnswerThread("qiro-support-ui");

    public Support(Activity activity, IOnSupport listener) {
        if (activity == null) throw new NullPointerException("activity");
        if (listener == null) throw new IllegalArgumentException("the listener is not an IOnSupport");
        this.activity = activity;
        this.listener = listener;
        Host.supportCreated();
    }

    public int GetBannerHeight() {
        return Host.bannerHeight();
    }

    public void ToastShow(int showTime, String message) {
        Host.showToast(showTime, message);
    }

    public void PopupsShow(String title, String mess, String yes) {
        popup(title, mess, new String[] {yes});
    }

    public void PopupsShow(String title, String mess, String yes, String no) {
        popup(title, mess, new String[] {yes, no});
    }

    public void PopupsShow(String title, String mess, String yes, String no, String later) {
        popup(title, mess, new String[] {yes, no, later});
    }

    public void AppTryQuitShow(int language) {
        Host.showQuitDialog(language, answer -> ui.run(() -> listener.OnAppTryQuit(answer)));
    }

    // A new pop-up replaces one still on screen, as the dialog builder does.
    private void popup(String title, String mess, String[] buttons) {
        Host.showPopup(title, mess, buttons, code -> ui.run(() -> listener.OnPopupsShow(code)));
    }
}
