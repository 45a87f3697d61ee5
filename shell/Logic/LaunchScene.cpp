#include "Logic/LaunchScene.h"

#include "Core/Component/ObjectMgr.h"
#include "Logic/LaunchApp.h"
#include "Logic/LoadView.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/SceneDescription.h"

void LaunchScene::RegisterComponents() {
    using engine::ui::ComponentRegistry;
    using GameMain::Scripts::Runtime::Logic::LoadView;
    ComponentRegistry::Register<ObjectMgr>("ObjectMgr").Field("mResTrans", &ObjectMgr::mResTrans);
    ComponentRegistry::Register<LaunchApp>("LaunchApp").Field("mLoadView", &LaunchApp::mLoadView);
    ComponentRegistry::Register<LoadView>("LoadView")
        .Field("mProbhibitPage", &LoadView::mProbhibitPage)
        .Field("mDataNetWorkPage", &LoadView::mDataNetWorkPage)
        .Field("mErroPage", &LoadView::mErroPage)
        .Field("mUpdateComplatedPage", &LoadView::mUpdateComplatedPage)
        .Field("mPrivacyPage", &LoadView::mPrivacyPage)
        .Field("mApkLoadPage", &LoadView::mApkLoadPage)
        .Field("mProgressImg", &LoadView::mProgressImg)
        .Field("mBirdImg", &LoadView::mBirdImg)
        .Field("mProgressText", &LoadView::mProgressText)
        .Field("mProgress", &LoadView::mProgress)
        .Field("mProgressImgB", &LoadView::mProgressImgB)
        .Field("mApkLoadSpeed", &LoadView::mApkLoadSpeed)
        .Field("mApkLoadProgress", &LoadView::mApkLoadProgress)
        .Field("mApkLoadTime", &LoadView::mApkLoadTime)
        .Field("mCancelBtn", &LoadView::mCancelBtn)
        .Field("mConsumeBtn", &LoadView::mConsumeBtn)
        .Field("outBtn", &LoadView::outBtn)
        .Field("mUserBtn", &LoadView::mUserBtn)
        .Field("mPrivacyBtn", &LoadView::mPrivacyBtn)
        .Field("mcancelPBtn", &LoadView::mcancelPBtn)
        .Field("mconfirmPBtn", &LoadView::mconfirmPBtn)
        .Field("mBackBtn", &LoadView::mBackBtn)
        .Field("mDownLoadedBtn", &LoadView::mDownLoadedBtn);
}

void LaunchScene::Register(const std::string& descriptionFile) {
    RegisterComponents();
    engine::ui::SceneDescription::RegisterScene(kSceneName, descriptionFile);
}
