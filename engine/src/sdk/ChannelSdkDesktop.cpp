// The desktop variant of the channel SDK plugin: answers from ChannelSdkDesktop's settings.
#include "engine/sdk/ChannelSdkDesktop.h"

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/EngineMessages.h"
#include "engine/sdk/ChannelSdk.h"

namespace engine {
namespace {

// Shared by ChannelSdk, which records calls and reads the answers, and ChannelSdkDesktop, which
// sets and inspects them. No lock guards it, so use it from one thread at a time.
struct Desktop {
    ChannelSdkDesktopAnswers answers;
    std::vector<ChannelSdkCall> calls;
    // Only the name is kept, so this does not hold the object alive, and a later rename is not
    // followed.
    std::optional<std::string> listener;  // the listener object's name
};

Desktop& State() {
    // Never deleted, so it can still be used while other static objects are being destroyed.
    static Desktop* state = new Desktop();
    return *state;
}

// The reference points into the vector and lasts only until the next Record or a clear, so callers
// fill in the extra fields right away.
ChannelSdkCall& Record(std::string operation) {
    auto& calls = State().calls;
    calls.push_back(ChannelSdkCall{std::move(operation), {}, {}, {}, {}});
    return calls.back();
}

void Answer(std::string callback, std::string argument = {}) {
    const auto& listener = State().listener;
    // Without a listener the callback is lost, not queued: setting one later does not bring it
    // back.
    if (!listener) {
        Debug::LogWarning("ChannelSdk: no listener is set; " + callback + " is dropped");
        return;
    }
    EngineMessages::Send(*listener, std::move(callback), std::move(argument));
}

}  // namespace

ChannelSdk& ChannelSdk::Instance() {
    static ChannelSdk* instance = new ChannelSdk();
    return *instance;
}

void ChannelSdk::SetListener(const Ref<ChannelSdkListener>& listener) {
    Desktop& d = State();
    if (listener) {
        d.listener = listener->sceneObject()->GetName();
    } else {
        d.listener.reset();
    }
    // A null listener is recorded as an empty name.
    Record("SetListener").listener = d.listener.value_or("");
}

void ChannelSdk::Init() {
    Record("Init");
    // With an answer other than Success or Failure no message is sent, so the caller hears nothing
    // back. The other operations that answer by message treat values they do not name the same
    // way.
    const auto& a = State().answers;
    if (a.init == ChannelSdkAnswer::Success)
        Answer("onInitSuccess");
    else if (a.init == ChannelSdkAnswer::Failure)
        Answer("onInitFailed", JsonSerializer::ToJson(ChannelSdkError{a.initError}));
}

int32_t ChannelSdk::GetChannelType() {
    Record("GetChannelType");
    return State().answers.channelType;
}

std::string ChannelSdk::GetChannelName() {
    Record("GetChannelName");
    return State().answers.channelName;
}

void ChannelSdk::Login() {
    Record("Login");
    const auto& a = State().answers;
    if (a.login == ChannelSdkAnswer::Success)
        Answer("onLoginSuccess", JsonSerializer::ToJson(a.account));
    else if (a.login == ChannelSdkAnswer::SwitchAccount)
        Answer("onSwitchAccountSuccess", JsonSerializer::ToJson(a.account));
    else if (a.login == ChannelSdkAnswer::Failure)
        Answer("onLoginFailed", JsonSerializer::ToJson(ChannelSdkError{a.loginError}));
}

void ChannelSdk::Logout() {
    Record("Logout");
    if (State().answers.logout == ChannelSdkAnswer::Success) Answer("onLogoutSuccess");
}

void ChannelSdk::Pay(const ChannelSdkOrderInfo& order, const ChannelSdkRoleInfo& role) {
    // Both fields are filled before Answer is called, because a further Record could move the
    // element that this reference points to.
    ChannelSdkCall& call = Record("Pay");
    call.order = order;
    call.role = role;
    const auto& a = State().answers;
    // All three outcomes carry the same payResult; only the callback name tells them apart.
    const char* callback = a.pay == ChannelSdkAnswer::Success   ? "onPaySuccess"
                           : a.pay == ChannelSdkAnswer::Failure ? "onPayFailed"
                           : a.pay == ChannelSdkAnswer::Cancel  ? "onPayCancel"
                                                                : nullptr;
    if (callback) Answer(callback, JsonSerializer::ToJson(a.payResult));
}

// This and the next three only record the role; no callback follows.
void ChannelSdk::CreateRole(const ChannelSdkRoleInfo& role) { Record("CreateRole").role = role; }
void ChannelSdk::EnterGame(const ChannelSdkRoleInfo& role) { Record("EnterGame").role = role; }
void ChannelSdk::UpdateRole(const ChannelSdkRoleInfo& role) { Record("UpdateRole").role = role; }
void ChannelSdk::CustomerServiceCenter(const ChannelSdkRoleInfo& role) { Record("CustomerServiceCenter").role = role; }

std::string ChannelSdk::ShowToolBar(ChannelSdkToolBarPlace place) {
    Record("ShowToolBar").place = place;
    return State().answers.showToolBarResult;
}

std::string ChannelSdk::HideToolBar() {
    Record("HideToolBar");
    return State().answers.hideToolBarResult;
}

bool ChannelSdk::IsExitDialog() {
    Record("IsExitDialog");
    return State().answers.hasExitDialog;
}

// Leaves the application running and at most sends onExitSuccess; ExitGame is the call that quits.
void ChannelSdk::Exit() {
    Record("Exit");
    if (State().answers.exit == ChannelSdkAnswer::Success) Answer("onExitSuccess");
}

void ChannelSdk::ExitGame() {
    Record("ExitGame");
    Application::Quit();
}

// A reference to the live settings, so a change through it applies from the next call on.
ChannelSdkDesktopAnswers& ChannelSdkDesktop::Answers() { return State().answers; }
void ChannelSdkDesktop::SetAnswers(ChannelSdkDesktopAnswers answers) { State().answers = std::move(answers); }

// The live list as well: it grows with later calls and is emptied by ClearCalls and Reset. CallsOf
// returns copies that stay as they are.
const std::vector<ChannelSdkCall>& ChannelSdkDesktop::Calls() { return State().calls; }

std::vector<ChannelSdkCall> ChannelSdkDesktop::CallsOf(std::string_view operation) {
    std::vector<ChannelSdkCall> out;
    for (const auto& c : State().calls)
        if (c.operation == operation) out.push_back(c);
    return out;
}

void ChannelSdkDesktop::ClearCalls() { State().calls.clear(); }

// Takes the same path as the configured answers, so it also needs a listener. It can send
// callbacks that no operation here answers with, such as onPrivaceAgree, and leaves no entry in
// the calls.
void ChannelSdkDesktop::Raise(std::string callback, std::string argument) {
    Answer(std::move(callback), std::move(argument));
}

// Assigns in place, so references from Answers and Calls stay valid but show the defaults. The
// listener is forgotten too and has to be set again.
void ChannelSdkDesktop::Reset() { State() = Desktop{}; }

}  // namespace engine
