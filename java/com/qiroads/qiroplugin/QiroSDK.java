package com.qiroads.qiroplugin;

import android.app.Activity;
import com.mobgates.engine.AnswerThread;
import com.mobgates.engine.Host;

// The makers' multi-network ad SDK, serving the AdMob units it was given from the game's simulated ad network.
// Once started it loads each format that has a notifier, highest price first; shows report OnShowing,
// OnClicked when the viewer clicks, OnRewarded for a video watched to the end, then OnClosed, and load again.
// Every event is told to the listeners from the SDK's own thread.
public final class QiroSDK {
    static final int NETWORK_ADMOB = 3;
    static final int NETWORK_ERROR = -99;
    private static final int BANNER = 0, INTERSTITIAL = 1, REWARD = 2;

    // One notifier a format, shared by the SDK objects (the registration is static).
    static final IOnNotifier[] notifiers = new IOnNotifier[3];
    private static final AnswerThread answers = new AnswerThread("qiro-sdk-events");
    private static QiroSDK current;
    // This SDK's place in each unit's scripted answers.
    private static final java.util.Map<String, Integer> answerAt = new java.util.HashMap<>();

    private static final class Format {
        Integer loaded; // price tier of the ad that is ready
        String loadedUnit = "";
        boolean loading, showing;
        double lastShow = -1e9;
    }

    private static final class Behaviour {
        final boolean fill, rewardedComplete, click;
        final double latency, showTime, duration;

        Behaviour(String unit) {
            double[] b = Host.unitBehaviour(unit);
            fill = b[0] != 0;
            latency = b[1];
            rewardedComplete = b[2] != 0;
            click = b[3] != 0;
            showTime = b[4];
            duration = b[5];
        }
    }

    private final Format[] formats = {new Format(), new Format(), new Format()};
    private final IOnNuvexSDK listener;
    private final boolean coppa, testing;
    private boolean scenario, started, paused;
    private final boolean[] networks = new boolean[6];
    private String admobApp = "", facebookApp = "", nuvexGame = "";
    private final String[][] units = {new String[0], new String[0], new String[0]};
    private boolean bannerVisible, background;
    private int gravity = 1;
    private String color = "";
    private int period;

    private QiroSDK(IOnNuvexSDK listener, boolean coppa, boolean testing) {
        this.listener = listener;
        this.coppa = coppa;
        this.testing = testing;
    }

    public static QiroSDK Init(Activity activity, IOnNuvexSDK listener, String account, String token,
                               String packageName, boolean coppa, boolean testing) {
        if (activity == null) throw new NullPointerException("activity");
        if (listener == null) throw new IllegalArgumentException("the listener is not an IOnNuvexSDK");
        // account, token and package: the simulated SDK does not check them.
        QiroSDK sdk = new QiroSDK(listener, coppa, testing);
        current = sdk;
        sdk.later(Host.sdkTiming()[0], () -> answers.run(listener::OnGetInstance));
        return sdk;
    }

    public void ScenarioInit() {
        scenario = true;
    }

    public void SetNetworksParams(boolean admob, boolean facebook, boolean nuvex, boolean cross, boolean exchange,
                                  boolean qiro) {
        boolean[] n = {admob, facebook, nuvex, cross, exchange, qiro};
        System.arraycopy(n, 0, networks, 0, n.length);
    }

    public void AddNetworkAdmobData(String app, String bLow, String bMed, String bHigh, String iLow, String iMed,
                                    String iHigh, String rLow) {
        admobApp = app;
        units[BANNER] = new String[] {bHigh, bMed, bLow};
        units[INTERSTITIAL] = new String[] {iHigh, iMed, iLow};
        units[REWARD] = new String[] {rLow};
    }

    public void AddNetworkFacebookData(String app, String a, String b, String c, String d, String e, String f,
                                       String g) {
        facebookApp = app; // the simulated network serves AdMob units only
    }

    public void AddNetworkNuvexAdsData(String game) {
        nuvexGame = game;
    }

    public void CreateBannerXml(boolean startAwake, int gravity, boolean background, String color) {
        bannerVisible = startAwake;
        this.gravity = gravity;
        this.background = background;
        this.color = color;
    }

    public void Start() {
        if (started) return;
        started = true;
        for (int k : new int[] {BANNER, INTERSTITIAL, REWARD}) load(k, 0);
    }

    public void ApplicationPause(boolean paused) {
        this.paused = paused;
    }

    public void BannerShow() {
        bannerVisible = true;
        showBanner();
    }

    public void BannerHide() {
        bannerVisible = false;
    }

    public void BannerSetGravity(int gravity) {
        this.gravity = gravity;
    }

    public void BannerSetBackground(boolean show) {
        background = show;
    }

    public void BannerSetBackgroundColor(String color) {
        this.color = color;
    }

    // The banner's share of the screen height: 50 dp at 2 pixels a dp, while one is loaded.
    public float BannerGetHeight() {
        int h = Host.screenHeight();
        if (formats[BANNER].loaded == null || h <= 0) return 0.0f;
        return 100.0f / (float) h;
    }

    public void InterstitialSetPeriodShow(int period) {
        this.period = period;
    }

    // Its full-screen ads take the app's one screen, as the mobile ads SDK's do: one at a time whichever layer
    // asks, the app paused, drawn by the game's overlay, closed by the player or the simulated viewer.
    public void InterstitialShow() {
        Format f = formats[INTERSTITIAL];
        double now = Host.gameTime();
        if (f.loaded == null || f.showing || now - f.lastShow < period) return;
        int price = f.loaded;
        if (!showFullScreen(INTERSTITIAL, f.loadedUnit, price, rewarded -> close(INTERSTITIAL, price))) return;
        f.showing = true;
        f.lastShow = now;
        notify(INTERSTITIAL, n -> n.OnShowing(NETWORK_ADMOB, price));
    }

    public void RewardShow(boolean ignore, String key, String value) {
        // The simulated SDK keeps no minimum interval of its own.
        Format f = formats[REWARD];
        int price = f.loaded == null ? 0 : f.loaded;
        if (f.loaded == null || f.showing || !showFullScreen(REWARD, f.loadedUnit, price, rewarded -> {
                if (rewarded) notify(REWARD, n -> n.OnRewarded(NETWORK_ADMOB, price, true, key, value));
                close(REWARD, price);
            })) {
            // Nothing to show (or another full-screen ad is up): the requester hears at once that there was
            // no reward.
            notify(REWARD, n -> n.OnRewarded(NETWORK_ERROR, 0, false, key, value));
            return;
        }
        f.showing = true;
        notify(REWARD, n -> n.OnShowing(NETWORK_ADMOB, price));
    }

    private interface Closed {
        void closed(boolean rewarded);
    }

    private boolean showFullScreen(int k, String unit, int price, Closed closed) {
        return Host.showFullScreen(k == REWARD ? 2 : 1, unit, new Host.FullScreen() {
            @Override
            public void clicked() {
                if (current == QiroSDK.this) QiroSDK.notify(k, n -> n.OnClicked(NETWORK_ADMOB, price));
            }

            @Override
            public void closed(boolean rewarded) {
                if (current == QiroSDK.this) closed.closed(rewarded);
            }
        });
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

    public void AppTryQuit(int language) {
        Host.showQuitDialog(language, answer -> answers.run(() -> listener.OnAppTryQuit(answer)));
    }

    public void AppQuit() {
        Host.quit();
    }

    private void popup(String title, String mess, String[] buttons) {
        Host.showPopup(title, mess, buttons, code -> answers.run(() -> listener.OnPopupsShow(code)));
    }

    // The waterfall of one format, from the highest price down; a format that failed on every tier starts again
    // after a pause.
    private void load(int k, int tier) {
        Format f = formats[k];
        String[] list = units[k];
        if (tier >= list.length) {
            f.loading = false;
            later(Host.sdkTiming()[1], () -> load(k, 0));
            return;
        }
        f.loading = true;
        String unit = list[tier];
        int price = list.length - 1 - tier;
        Behaviour b = new Behaviour(unit);
        int at = answerAt.getOrDefault(unit, 0);
        answerAt.put(unit, at + 1);
        String failure = Host.unitAnswer(unit, at);
        later(b.latency, () -> {
            if (failure != null) {
                notify(k, n -> n.OnFailedToLoad(NETWORK_ADMOB, price, failure));
                load(k, tier + 1);
                return;
            }
            f.loading = false;
            f.loaded = price;
            f.loadedUnit = unit;
            notify(k, n -> n.OnLoaded(NETWORK_ADMOB, price));
            if (k == BANNER) showBanner();
        });
    }

    private void showBanner() {
        Format f = formats[BANNER];
        if (!bannerVisible || f.loaded == null) return;
        int price = f.loaded;
        notify(BANNER, n -> n.OnShowing(NETWORK_ADMOB, price));
        if (new Behaviour(f.loadedUnit).click) notify(BANNER, n -> n.OnClicked(NETWORK_ADMOB, price));
    }

    private void close(int k, int price) {
        Format f = formats[k];
        f.showing = false;
        f.loaded = null;
        notify(k, n -> n.OnClosed(NETWORK_ADMOB, price));
        load(k, 0);
    }

    private interface Event {
        void tell(IOnNotifier n);
    }

    // One event to the notifier of that format, if one is registered, from the SDK's thread.
    private static void notify(int k, Event e) {
        IOnNotifier n = notifiers[k];
        if (n != null) answers.run(() -> e.tell(n));
    }

    // Work of this SDK object on the main thread; dropped when a later Init has replaced it.
    private void later(double delay, Runnable work) {
        Host.later(delay, () -> {
            if (current == this) work.run();
        });
    }
}
