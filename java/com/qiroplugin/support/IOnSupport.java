package com.qiroplugin.support;

// What the support library tells its owner: the button of a pop-up, the answer of the quit dialog.
public interface IOnSupport {
    void OnPopupsShow(int butClick);

    void OnAppTryQuit(int answer);
}
