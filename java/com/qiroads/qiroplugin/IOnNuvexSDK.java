package com.qiroads.qiroplugin;

// What the SDK tells its owner: it is ready, a pop-up's button, the quit dialog's answer.
public interface IOnNuvexSDK {
    void OnGetInstance();

    void OnPopupsShow(int butClick);

    void OnAppTryQuit(int answer);
}
