package com.qiroads.qiroplugin;

// The handle of a registered notifier; one notifier a format, a later one replaces it.
public final class NotifierAdUnitType {
    static final int BANNER = 0, INTERSTITIAL = 1, REWARD = 2;

    final int kind;

    private NotifierAdUnitType(int kind) {
        this.kind = kind;
    }

    public static NotifierAdUnitType AddNotifier_BANNER(IOnNotifier notifier) {
        return add(BANNER, notifier);
    }

    public static NotifierAdUnitType AddNotifier_INTERSTITIAL(IOnNotifier notifier) {
        return add(INTERSTITIAL, notifier);
    }

    public static NotifierAdUnitType AddNotifier_REWARD(IOnNotifier notifier) {
        return add(REWARD, notifier);
    }

    private static NotifierAdUnitType add(int kind, IOnNotifier notifier) {
        if (notifier == null) throw new IllegalArgumentException("the notifier is not an IOnNotifier");
        QiroSDK.notifiers[kind] = notifier;
        return new NotifierAdUnitType(kind);
    }
}
