// The state machinery of the static configuration classes (AppConfig, AssetBundleConfig,
// ResConfig). Each keeps its fields in a private State struct whose member initialisers are the
// defaults. The State is made at the first use of any field (the defaults need the running
// engine's folders and the deployment settings), kept for the process so that references handed
// out stay valid, and rebuilt in place at the first use after Reset (tests). Main thread only.
#pragma once

template <class State>
class ConfigState {
public:
    static State& Get() {
        if (!sState) {
            sState = new State();
        } else if (sStale) {
            *sState = State();
        }
        sStale = false;
        return *sState;
    }
    // The next Get sets the defaults again, as in a new process.
    static void Reset() { sStale = true; }

private:
    static inline State* sState = nullptr;
    static inline bool sStale = false;
};

// Defines the accessor Class::name() of the field `name` of Class::State.
#define CONFIG_FIELD(Class, name) \
    decltype(Class::State::name)& Class::name() { return ConfigState<Class::State>::Get().name; }
