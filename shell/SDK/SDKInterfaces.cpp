#include "SDK/SDKInterfaces.h"

#include "engine/runtime/TypeRegistry.h"

// The interfaces are part of the host's types, with what they extend, so that an adapter of a
// loaded library that lists only ISDKLogin is still seen to implement ISDKImp.
ENGINE_REGISTER_INTERFACE(SDK::ISDKImp);
ENGINE_REGISTER_INTERFACE(SDK::ISDKPay, SDK::ISDKImp);
ENGINE_REGISTER_INTERFACE(SDK::ISDKLogin, SDK::ISDKImp);
ENGINE_REGISTER_INTERFACE(SDK::ISDKUpload, SDK::ISDKImp);
ENGINE_REGISTER_INTERFACE(SDK::ISDKAccountLoginNotify);
ENGINE_REGISTER_INTERFACE(SDK::ITrackAttributeEvent);
ENGINE_REGISTER_INTERFACE(SDK::ITrackAnalyseEventTyped);
ENGINE_REGISTER_INTERFACE(SDK::ITrackAnalyseEventTypeless);
ENGINE_REGISTER_INTERFACE(SDK::ISDKAds, SDK::ISDKImp);
ENGINE_REGISTER_INTERFACE(SDK::ISDKMsgReceiver);
ENGINE_REGISTER_INTERFACE(SDK::ISDKCustomService);
ENGINE_REGISTER_INTERFACE(SDK::ISDKHelper);
ENGINE_REGISTER_INTERFACE(SDK::ISDKCustomProperty);
ENGINE_REGISTER_INTERFACE(SDK::ISDKCustomPropertyWithParam);
