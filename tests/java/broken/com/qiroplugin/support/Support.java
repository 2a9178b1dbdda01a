package com.qiroplugin.support;

import android.app.Activity;

// A support library that does not match what the game calls: no AppTryQuitShow, ToastShow with its
// arguments the other way round, pop-ups that fail inside Java.
public class Support {
    public Support(Activity activity, IOnSupport listener) {}

    public int GetBannerHeight() {
        return 300;
    }

    public void ToastShow(String message, int showTime) {}

    public void PopupsShow(String title, String mess, String yes) {
        throw new IllegalStateException("the activity has no window");
    }
}
