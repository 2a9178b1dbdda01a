package com.qiroads.qiroplugin;

// The events of one ad format: network and price tier of the unit, then what happened.
public interface IOnNotifier {
    void OnLoaded(int network, int price);

    void OnFailedToLoad(int network, int price, String message);

    void OnShowing(int network, int price);

    void OnClicked(int network, int price);

    void OnClosed(int network, int price);

    void OnRewarded(int network, int price, boolean rewarded, String key, String value);
}
