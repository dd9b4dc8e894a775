/*
 * Holds the live pages, runs the animated change from one page to the next, and passes rendering
 * and window messages to each page. ShowMenu builds the incoming page and marks the current one as
 * outgoing, and Render advances both until their time is up, when FinishTransitions retires the
 * outgoing page. Render and MsgProc call into pages through a snapshot of menus_ inside a
 * BusyScope, so a listener that removes a page mid-call only retires it, and the delete waits
 * until the outermost scope ends. changeCount_ lets FinishTransitions notice a page change started
 * by a listener.
 */
#include "menus/menu_manager.h"

#include "app/stopwatch.h"
#include "menus/menu.h"
#include "menus/menu_description.h"
#include "render/app_graphics.h"
#include "render/render_device.h"

#include <algorithm>

namespace menusystem {

namespace {

using renderengine::render::AppGraphics;

renderengine::render::RenderDevice* Device() {
    AppGraphics* display = AppGraphics::Instance();
    return display != nullptr ? display->GetDevice() : nullptr;
}

} // namespace

CMenuManager::BusyScope::BusyScope(CMenuManager& manager) : manager_(manager) {
    // Scopes nest: Render may dispatch into a listener that leads to further scopes, and only the
    // outermost one may delete.
    ++manager_.busy_;
}

CMenuManager::BusyScope::~BusyScope() {
    if (--manager_.busy_ > 0) {
        return;
    }
    // Deleting a menu reaches no listener, so nothing is retired while this runs.
    std::vector<CMenu*> retired;
    // Swapping empties retired_ before any delete, so the loop works on its own list.
    retired.swap(manager_.retired_);
    for (CMenu* menu : retired) {
        delete menu;
    }
}

CMenuManager::CMenuManager(HWND window) : window_(window) {
    camera_.CreateProjection(1.0f, 1.0f, 0.0f, 1000.0f);
    camera_.SetPosition(renderengine::render::Vec3{0.0f, 0.0f, -1.0f});
    // The view is updated once after positioning and again after the angles are set.
    camera_.UpdateView();
    camera_.SetAngles(renderengine::render::Vec3{0.0f, 0.0f, 0.0f});
    camera_.UpdateView();
}

CMenuManager::~CMenuManager() {
    for (CMenu* menu : menus_) {
        delete menu;
    }
    menus_.clear();
    for (CMenu* menu : retired_) {
        delete menu;
    }
    retired_.clear();
}

double CMenuManager::Now() const {
    // The injected clock_ is used when set; otherwise the global stopwatch.
    return (clock_ != nullptr ? *clock_ : Stopwatch::Instance()).AbsoluteSeconds();
}

CMenu* CMenuManager::MakeMenu(MenuId id, const MenuDescriptionStore* store) {
    auto* menu = new CMenu();
    // A null store or an unknown id passes a null description to Build; whatever Build rejects is
    // deleted here, and the caller gets null.
    if (!menu->Build(store != nullptr ? store->Find(id) : nullptr, this)) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void CMenuManager::SizeMenu(CMenu& menu) const {
    // The device's pixel size wins; without a device the page falls back to its own design
    // resolution.
    if (const auto* device = Device(); device != nullptr) {
        menu.SetSize(static_cast<std::int32_t>(device->GetWidth()),
                     static_cast<std::int32_t>(device->GetHeight()));
    } else if (const MenuDescription* description = menu.GetDescription(); description != nullptr) {
        menu.SetSize(description->resX, description->resY);
    }
}

bool CMenuManager::IsLive(const CMenu* menu) const {
    return menu != nullptr && std::find(menus_.begin(), menus_.end(), menu) != menus_.end();
}

void CMenuManager::Retire(CMenu* menu) {
    // Both transition slots are cleared as well, so no dangling pointer remains in incoming_ or
    // outgoing_.
    menus_.erase(std::remove(menus_.begin(), menus_.end(), menu), menus_.end());
    if (incoming_ == menu) {
        incoming_ = nullptr;
    }
    if (outgoing_ == menu) {
        outgoing_ = nullptr;
    }
    // While a Render or MsgProc is on the stack, the menu may still be executing, so deletion is
    // deferred to BusyScope.
    if (busy_ > 0) {
        retired_.push_back(menu);
    } else {
        delete menu;
    }
}

bool CMenuManager::ShowMenu(MenuId id, const MenuDescriptionStore* store, CMenu** out) {
    // The slots shift: page A, which was incoming, becomes outgoing, and the new page takes the
    // incoming slot; previousOutgoing is kept only so that a failed build can be undone.
    CMenu* previousOutgoing = outgoing_;
    outgoing_ = incoming_;
    CMenu* next = nullptr;
    // Id 0 means no new page: the current page leaves, and the call returns false once the
    // transition is started.
    if (id != 0) {
        next = MakeMenu(id, store);
        if (next == nullptr) {
            // The current page stays; no transition starts.
            incoming_ = outgoing_;
            outgoing_ = previousOutgoing;
            if (out != nullptr) {
                *out = incoming_;
            }
            return false;
        }
    }
    incoming_ = next;
    // Bumped so that a FinishTransitions running further up the stack sees that a new change began
    // and stops.
    ++changeCount_;
    if (outgoing_ != nullptr) {
        outgoing_->StartTransition(2);
    }
    if (incoming_ != nullptr) {
        incoming_->StartTransition(1);
        menus_.push_back(incoming_);
        SizeMenu(*incoming_);
    }
    // Input stays blocked until FinishTransitions, and the duration is fixed at the progressScale_
    // in force when the change starts.
    inputBlocked_ = 1;
    transitionStart_ = Now();
    transitionDuration_ = progressScale_;
    if (out != nullptr) {
        *out = incoming_;
    }
    return incoming_ != nullptr;
}

bool CMenuManager::AddMenu(MenuId id, const MenuDescriptionStore* store) {
    // Adds a page beside the others, with no transition and no input block.
    if (id == 0) {
        return false;
    }
    CMenu* menu = MakeMenu(id, store);
    if (menu == nullptr) {
        return false;
    }
    menus_.push_back(menu);
    SizeMenu(*menu);
    return true;
}

void CMenuManager::RemoveMenu(MenuId id) {
    if (CMenu* menu = FindMenu(id); menu != nullptr) {
        Retire(menu);
    }
}

void CMenuManager::RemoveAllMenus() {
    std::vector<CMenu*> all;
    // menus_ is emptied first, so the erase inside each Retire finds nothing, and the transition
    // state is cleared before the menus go.
    all.swap(menus_);
    incoming_ = nullptr;
    outgoing_ = nullptr;
    inputBlocked_ = 0;
    transitionDuration_ = 0.0;
    ++changeCount_;
    for (CMenu* menu : all) {
        Retire(menu);
    }
}

CMenu* CMenuManager::FindMenu(MenuId id) const {
    for (CMenu* menu : menus_) {
        if (menu->GetId() == id) {
            return menu;
        }
    }
    return nullptr;
}

void CMenuManager::FinishTransitions() {
    // Each FinishTransition can call the listener, so the count is compared after each one to
    // detect a page change made from inside it.
    const std::uint64_t change = changeCount_;
    if (CMenu* leaving = outgoing_; leaving != nullptr) {
        leaving->FinishTransition();
        // The listener may have removed it, or started another page change.
        if (IsLive(leaving)) {
            Retire(leaving);
        }
        // Covers a page that is no longer live, which Retire has not cleared from outgoing_.
        if (outgoing_ == leaving) {
            outgoing_ = nullptr;
        }
        if (changeCount_ != change) {
            return;
        }
    }
    if (CMenu* arriving = incoming_; arriving != nullptr) {
        arriving->FinishTransition();
        if (changeCount_ != change) {
            return;
        }
    }
    // Only reached when no new change began: the transition is done, so input is unblocked.
    inputBlocked_ = 0;
    transitionDuration_ = 0.0;
}

void CMenuManager::Render(double elapsed) {
    BusyScope busy(*this);
    if (auto* device = Device(); device != nullptr) {
        device->SetCamera(&camera_);
        device->SetWorld(renderengine::render::Matrix4x4::Identity());
    }
    if (inputBlocked_ != 0) {
        float t = static_cast<float>(Now() - transitionStart_);
        // Seconds are scaled by 4000, so with progressScale_ at 1000 the transition ends after
        // 0.25 s, and 0.1 s in it is at 400.
        t = static_cast<float>(t * 4000.0);
        if (t < transitionDuration_) {
            if (incoming_ != nullptr) {
                incoming_->ApplyTransition(t, static_cast<float>(progressScale_));
            }
            if (outgoing_ != nullptr) {
                outgoing_->ApplyTransition(t, static_cast<float>(progressScale_));
            }
        } else {
            FinishTransitions();
        }
    }
    // The copy lets a page rendered here remove pages from menus_ without breaking the loop;
    // IsLive skips pages removed by an earlier one.
    const std::vector<CMenu*> snapshot = menus_;
    for (CMenu* menu : snapshot) {
        if (IsLive(menu)) {
            menu->Render(static_cast<float>(elapsed));
        }
    }
}

bool CMenuManager::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) {
    // During a transition messages are refused outright and reach no page.
    if (inputBlocked_ != 0) {
        return false;
    }
    BusyScope busy(*this);
    const std::vector<CMenu*> snapshot = menus_;
    bool taken = false;
    // Every live page gets the message even after one has taken it; the result is true if any page
    // took it.
    for (CMenu* menu : snapshot) {
        // A menu removed by a listener during this message sees no more of it.
        if (IsLive(menu) && menu->MsgProc(window, message, wParam, lParam, x, y)) {
            taken = true;
        }
    }
    return taken;
}

void CMenuManager::Resize(int width, int height) {
    for (CMenu* menu : menus_) {
        // Only pages already held are resized; pages added later get their size from SizeMenu.
        menu->SetSize(width, height);
    }
}

void CMenuManager::EnableKeyboardInputForAllMenus() {
    for (CMenu* menu : menus_) {
        menu->keyboardInput = 1;
    }
}

} // namespace menusystem
