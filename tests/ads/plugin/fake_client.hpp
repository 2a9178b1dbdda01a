// SPDX-License-Identifier: MIT
// A platform client that records each request as one line, for the plugin facade tests.
#pragma once
#include <string>
#include <vector>

#include "ads/plugin/platforms/IPlatformClient.hpp"

namespace plugin_test {

// Each recorded request is the method name followed by its arguments, separated by single spaces.
// The lines go into a vector owned by the test, because the facade takes the client itself by
// unique_ptr. That vector must outlive the client.
struct FakeClient : QiroPlugin::Platforms::IPlatformClient {
    std::vector<std::string>* calls;
    // Handed back by GetAdUnitData for whatever object is asked about. It is null until a test
    // sets it, and it is not owned here.
    QiroPlugin::Support::AdUnitData* adUnitData = nullptr;
    explicit FakeClient(std::vector<std::string>* out) : calls(out) {}

    void add(std::string s) { calls->push_back(std::move(s)); }
    // Spells flags as words, since std::to_string would turn them into 1 and 0.
    static std::string b(bool v) { return v ? "true" : "false"; }

    // The On... callbacks are recorded like requests and are not handed on to the facade, so a
    // test that needs an answer must give it itself.
    void OnGetInstance() override { add("OnGetInstance"); }
    void ScenarioInit() override { add("ScenarioInit"); }
    void SetNetworksParams(bool a, bool f, bool n, bool c, bool e, bool q) override {
        add("SetNetworksParams " + b(a) + " " + b(f) + " " + b(n) + " " + b(c) + " " + b(e) + " " + b(q));
    }
    void Start() override { add("Start"); }
    void ApplicationPause(bool p) override { add("ApplicationPause " + b(p)); }
    void BannerShow() override { add("BannerShow"); }
    void BannerHide() override { add("BannerHide"); }
    // Recorded as the enum's integer value, so an expected line holds a number and not a name.
    void BannerSetGravity(QiroPlugin::Platforms::BannerGravity g) override {
        add("BannerSetGravity " + std::to_string(static_cast<int>(g)));
    }
    void BannerSetBackground(bool s) override { add("BannerSetBackground " + b(s)); }
    // A fixed answer that leaves no line in the record. 0.25 is exact in binary, so tests can
    // compare it with plain equality.
    float BannerGetHeight() override { return 0.25f; }
    void InterstitialSetPeriodShow(int32_t p) override {
        add("InterstitialSetPeriodShow " + std::to_string(p));
    }
    void InterstitialShow() override { add("InterstitialShow"); }
    void ToastShow(int32_t t, std::string m) override { add("ToastShow " + std::to_string(t) + " " + m); }
    void AppTryQuit(int32_t l) override { add("AppTryQuit " + std::to_string(l)); }
    void OnAppTryQuit(int32_t a) override { add("OnAppTryQuit " + std::to_string(a)); }
    void AppQuit() override { add("AppQuit"); }
    QiroPlugin::Support::AdUnitData* GetAdUnitData(engine::SceneObject*) override { return adUnitData; }
    // An empty argument still gets its separator, so an empty `r` leaves a space at the end of the
    // line and an empty one in the middle leaves two in a row.
    void AddNetworkAdmobData(std::string a, std::string b1, std::string b2, std::string b3, std::string i1,
                             std::string i2, std::string i3, std::string r) override {
        add("AddNetworkAdmobData " + a + " " + b1 + " " + b2 + " " + b3 + " " + i1 + " " + i2 + " " + i3 +
            " " + r);
    }
    void AddNetworkFacebookData(std::string a, std::string b1, std::string b2, std::string b3, std::string i1,
                                std::string i2, std::string i3, std::string r) override {
        add("AddNetworkFacebookData " + a + " " + b1 + " " + b2 + " " + b3 + " " + i1 + " " + i2 + " " + i3 +
            " " + r);
    }
    void AddNetworkNuvexAdsData(std::string g) override { add("AddNetworkNuvexAdsData " + g); }
    // For example true, 5, false and "#33E5FE" become "CreateBannerXml true 5 false #33E5FE".
    void CreateBannerXml(bool s, int32_t g, bool bg, std::string c) override {
        add("CreateBannerXml " + b(s) + " " + std::to_string(g) + " " + b(bg) + " " + c);
    }
    void BannerSetBackgroundColor(std::string c) override { add("BannerSetBackgroundColor " + c); }
    void RewardShow(bool i, std::string k, std::string v) override {
        add("RewardShow " + b(i) + " " + k + " " + v);
    }
    // The three overloads record the same name and are told apart by the number of words.
    // Arguments with spaces blur that: "y n" as the third argument here reads the same as "y" and
    // "n" in the next overload.
    void PopupsShow(std::string t, std::string m, std::string y) override {
        add("PopupsShow " + t + " " + m + " " + y);
    }
    void PopupsShow(std::string t, std::string m, std::string y, std::string n) override {
        add("PopupsShow " + t + " " + m + " " + y + " " + n);
    }
    void PopupsShow(std::string t, std::string m, std::string y, std::string n, std::string l) override {
        add("PopupsShow " + t + " " + m + " " + y + " " + n + " " + l);
    }
    void OnPopupsShow(int32_t c) override { add("OnPopupsShow " + std::to_string(c)); }
    // Only the unit type is recorded; the notifier pointer is dropped and nothing is connected.
    void ConnectNotifier(QiroPlugin::Support::Notifier*, QiroPlugin::Support::Enums::EAdUnitType t) override {
        add("ConnectNotifier " + QiroPlugin::Support::ToString(t));
    }
};

}  // namespace plugin_test
