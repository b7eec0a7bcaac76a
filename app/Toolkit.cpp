// The toolkit layer's real services, each replaceable by a test hook.
#include "app/Toolkit.h"

#include "app/HelpViewer.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/stdpaths.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace
{
ToolkitHooks g_hooks;
wxWindow* g_pMainWindow = nullptr;
bool g_bEnding = false;
volatile sig_atomic_t g_nEndRequested = 0;

// GTK's native dialogs (the message boxes) run GTK's own loop, which wxWidgets' EndModal cannot end:
// a response ends it, as a click on the close box would.
bool RespondToNativeDialog(void* pWidget);

// Every modal dialog that is up, the innermost last: the tool's own, GTK's native message dialogs
// and any the toolkit opens by itself. Once the run is ending, none is shown any more.
class CModalTracker : public wxModalDialogHook
{
public:
    std::vector<wxDialog*> m_dialogs;

    // A dialog's loop can be told to end only while it is the innermost one, so the dialogs end one
    // after the other: each one as soon as the one above it has returned.
    void EndInnermost()
    {
        if (m_dialogs.empty())
            return;
        wxDialog* pDialog = m_dialogs.back();
        if (pDialog->IsModal())
            pDialog->EndModal(wxID_CANCEL);
        else
            RespondToNativeDialog(pDialog->GetHandle());
    }

protected:
    int Enter(wxDialog* pDialog) override
    {
        if (g_bEnding)
            return wxID_CANCEL;
        m_dialogs.push_back(pDialog);
        return wxID_NONE;
    }

    void Exit(wxDialog* pDialog) override
    {
        auto it = std::find(m_dialogs.rbegin(), m_dialogs.rend(), pDialog);
        if (it != m_dialogs.rend())
            m_dialogs.erase(std::next(it).base());
        if (g_bEnding)
            EndInnermost();
    }
};

CModalTracker& ModalTracker()
{
    static CModalTracker s_tracker;
    static const bool s_bRegistered = (s_tracker.Register(), true);
    (void)s_bRegistered;
    return s_tracker;
}

// A few calls of GTK's own where wxWidgets offers none. The toolkit is built on GTK and links it, so
// they are looked up in the running program rather than built against GTK's headers.
template <class TFunction>
TFunction GtkFunction(const char* pszName)
{
    void* pSymbol = dlsym(RTLD_DEFAULT, pszName);
    TFunction pfn = nullptr;
    static_assert(sizeof pfn == sizeof pSymbol, "function and object pointers differ in size");
    std::memcpy(&pfn, &pSymbol, sizeof pfn);
    return pfn;
}

const int kGtkResponseDeleteEvent = -4;  // GTK_RESPONSE_DELETE_EVENT: the window was closed

bool RespondToNativeDialog(void* pWidget)
{
    using FnType = size_t (*)();
    using FnIsA = int (*)(void*, size_t);
    using FnResponse = void (*)(void*, int);
    static const auto pfnDialogType = GtkFunction<FnType>("gtk_dialog_get_type");
    static const auto pfnIsA = GtkFunction<FnIsA>("g_type_check_instance_is_a");
    static const auto pfnResponse = GtkFunction<FnResponse>("gtk_dialog_response");
    if (!pWidget || !pfnDialogType || !pfnIsA || !pfnResponse || !pfnIsA(pWidget, pfnDialogType()))
        return false;
    pfnResponse(pWidget, kGtkResponseDeleteEvent);
    return true;
}

void WriteToStandardError(const std::string& strText)
{
    std::fprintf(stderr, "%s: %s\n", CToolkit::GetAppTitle().c_str(),
                 CToolkit::ToMessageText(strText).utf8_string().c_str());
    std::fflush(stderr);
}

// The combo box's own parts, internal ones included: the arrow is one of those.
void TakeArrowOutOfFocusChain(GtkWidget* pWidget, gpointer)
{
    if (GTK_IS_TOGGLE_BUTTON(pWidget))
        gtk_widget_set_can_focus(pWidget, FALSE);
    else if (GTK_IS_CONTAINER(pWidget))
        gtk_container_forall(GTK_CONTAINER(pWidget), TakeArrowOutOfFocusChain, nullptr);
}

// A dialog that cannot be resized is framed as a dialog: a title with the window menu and a close
// box, no minimise or maximise. The tool's own dialogs say so through the toolkit; GTK's message boxes
// say nothing, and a window manager such as openbox then gives them every button.
gboolean OnWindowRealized(GSignalInvocationHint*, guint, const GValue* pParams, gpointer)
{
    GObject* pObject = static_cast<GObject*>(g_value_get_object(&pParams[0]));
    if (!GTK_IS_DIALOG(pObject))
        return TRUE;
    GtkWindow* pWindow = GTK_WINDOW(pObject);
    GdkWindow* pGdkWindow = gtk_widget_get_window(GTK_WIDGET(pWindow));
    if (!pGdkWindow || gtk_window_get_resizable(pWindow))
        return TRUE;
    gdk_window_set_decorations(pGdkWindow,
                               static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
    gdk_window_set_functions(pGdkWindow, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    return TRUE;  // stays for every later window
}

void FrameDialogsAsDialogs()
{
    static const bool s_bHooked = [] {
        g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, OnWindowRealized, nullptr,
                                   nullptr);
        return true;
    }();
    (void)s_bHooked;
}

// The time of the user's action that a startup id carries after "_TIME"; 0 (now) when none.
guint32 StartupIdTime(const std::string& strToken)
{
    const size_t nAt = strToken.rfind("_TIME");
    if (nAt == std::string::npos)
        return GDK_CURRENT_TIME;
    return static_cast<guint32>(std::strtoul(strToken.c_str() + nAt + 5, nullptr, 10));
}

// Wayland: GTK activates the window through xdg-activation with the display's startup id. X11: the
// startup id carries the time of the user's click, which the window manager weighs against the focus.
bool PresentWithToken(GtkWidget* pWidget, const std::string& strToken)
{
    if (!pWidget || !GTK_IS_WINDOW(pWidget))
        return false;
    GtkWindow* pWindow = GTK_WINDOW(pWidget);
#ifdef GDK_WINDOWING_WAYLAND
    GdkDisplay* pDisplay = gtk_widget_get_display(pWidget);
    if (GDK_IS_WAYLAND_DISPLAY(pDisplay))
    {
        gdk_wayland_display_set_startup_notification_id(pDisplay, strToken.c_str());
        gtk_window_present(pWindow);
        return true;
    }
#endif
    gtk_window_set_startup_id(pWindow, strToken.c_str());
    gtk_window_present_with_time(pWindow, StartupIdTime(strToken));
    return true;
}
}  // namespace

// Message texts are written with CR LF line breaks; GTK would show the CR as a stray glyph.
wxString CToolkit::ToMessageText(const std::string& strText)
{
    std::string strLines;
    strLines.reserve(strText.size());
    for (size_t i = 0; i < strText.size(); ++i)
    {
        if (strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n')
            continue;
        strLines += strText[i];
    }
    return wxString::FromUTF8(strLines);
}

void CToolkit::SetMainWindow(wxWindow* pWindow)
{
    if (pWindow)
        ModalTracker();
    g_pMainWindow = pWindow;
}

wxWindow* CToolkit::GetMainWindow()
{
    return g_pMainWindow;
}

std::string CToolkit::GetExecutablePath()
{
    if (g_hooks.onExecutablePath)
        return g_hooks.onExecutablePath();
    return wxStandardPaths::Get().GetExecutablePath().utf8_string();
}

std::string CToolkit::GetAppTitle()
{
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return exe.GetName().utf8_string();
}

void CToolkit::MainMessageBox(wxWindow* pOwner, const std::string& strText,
                              const std::string& strCaption)
{
    MessageBoxRequest request;
    request.strText = strText;
    request.strCaption = strCaption;
    request.pOwner = pOwner;
    ShowMessage(request);
}

EMessageAnswer CToolkit::AppMessageBox(const std::string& strText, EMessageButtons eButtons, bool bNoByDefault)
{
    MessageBoxRequest request;
    request.bNoByDefault = bNoByDefault;
    request.strText = strText;
    request.strCaption = GetAppTitle();
    request.eButtons = eButtons;
    request.bExclamation = true;
    request.pOwner = g_pMainWindow;
    return ShowMessage(request);
}

EMessageAnswer CToolkit::ShowMessage(const MessageBoxRequest& request)
{
    const EMessageAnswer eDefault = request.eButtons == EMessageButtons::YesNo         ? EMessageAnswer::No
                                    : request.eButtons == EMessageButtons::YesNoCancel ? EMessageAnswer::Cancel
                                                                                       : EMessageAnswer::Ok;
    if (g_bEnding)
    {
        WriteToStandardError(request.strText);
        return eDefault;
    }
    if (g_hooks.onMessageBox)
        return g_hooks.onMessageBox(request);

    FrameDialogsAsDialogs();
    long nStyle = request.eButtons == EMessageButtons::YesNo         ? wxYES_NO
                  : request.eButtons == EMessageButtons::YesNoCancel ? wxYES_NO | wxCANCEL
                                                                     : wxOK;
    nStyle |= request.bExclamation ? wxICON_EXCLAMATION : wxICON_NONE;
    if (request.bNoByDefault)
        nStyle |= wxNO_DEFAULT;
    wxMessageDialog box(request.pOwner, ToMessageText(request.strText),
                        wxString::FromUTF8(request.strCaption), nStyle | wxCENTRE);
    switch (box.ShowModal())
    {
    case wxID_YES:
        return EMessageAnswer::Yes;
    case wxID_NO:
        return EMessageAnswer::No;
    default:  // Cancel, closed without an answer, or ended by a termination signal
        return eDefault;
    }
}

int CToolkit::RunModal(wxDialog& dialog)
{
    if (g_bEnding)
        return wxID_CANCEL;
    if (g_hooks.onRunModal)
        return g_hooks.onRunModal(dialog);
    return dialog.ShowModal();
}

void CToolkit::ShellOpen(const std::string& strTarget)
{
    if (g_hooks.onShellOpen)
    {
        g_hooks.onShellOpen(strTarget);
        return;
    }
    const wxString target = wxString::FromUTF8(strTarget);
    // A page on this machine (file://) is a page too: the browser shows it, not a file manager.
    if (target.StartsWith("http://") || target.StartsWith("https://") || target.StartsWith("file://"))
        wxLaunchDefaultBrowser(target);
    else
        wxLaunchDefaultApplication(target);
}

bool CToolkit::ShowHelp(const std::string& strHelpFile, int nContext)
{
    if (g_hooks.onShowHelp)
        return g_hooks.onShowHelp(strHelpFile, nContext);
    return CHelpViewer::Open(strHelpFile, nContext);
}

void CToolkit::FreeFromModalRuns(wxTopLevelWindow& window)
{
    GtkWidget* pWidget = window.GetHandle();
    if (!pWidget || !GTK_IS_WINDOW(pWidget))
        return;
    GtkWindowGroup* pGroup = gtk_window_group_new();
    gtk_window_group_add_window(pGroup, GTK_WINDOW(pWidget));
    g_object_unref(pGroup);  // the window keeps its group alive
    // The window manager reads the group from the window's hints when it is mapped.
    gtk_widget_realize(pWidget);
    if (GdkWindow* pGdkWindow = gtk_widget_get_window(pWidget))
        gdk_window_set_group(pGdkWindow, pGdkWindow);
    // While a modal run is up, the toolkit answers a close request only for windows marked as
    // dialogs; the window's close box must keep working.
    window.SetExtraStyle(window.GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);
}

void CToolkit::SetLabelTarget(wxStaticText& label, wxWindow& target)
{
    // GTK's label activates its own access key only towards the widget it is told of.
    GtkWidget* pLabel = static_cast<GtkWidget*>(label.GetHandle());
    GtkWidget* pTarget = static_cast<GtkWidget*>(target.GetHandle());
    if (pLabel && pTarget && GTK_IS_LABEL(pLabel))
        gtk_label_set_mnemonic_widget(GTK_LABEL(pLabel), pTarget);
}

void CToolkit::KeepArrowOutOfTabOrder(wxComboBox& combo)
{
    if (GtkWidget* pWidget = combo.GetHandle(); pWidget && GTK_IS_CONTAINER(pWidget))
        gtk_container_forall(GTK_CONTAINER(pWidget), TakeArrowOutOfFocusChain, nullptr);
}

bool CToolkit::StartSockets()
{
    if (g_hooks.onStartSockets)
        return g_hooks.onStartSockets();
    return wxSocketBase::Initialize();
}

void CToolkit::EndAllModal()
{
    BeginEnding();
    ModalTracker().EndInnermost();
}

void CToolkit::BeginEnding()
{
    g_bEnding = true;
}

bool CToolkit::IsEnding()
{
    return g_bEnding;
}

void CToolkit::NoteEndRequested()
{
    g_nEndRequested = 1;
}

bool CToolkit::IsEndRequested()
{
    return g_nEndRequested != 0 || g_bEnding;
}

void CToolkit::ClosePopupMenu(wxMenu& menu)
{
    using FnPopdown = void (*)(void*);
    static const auto pfnPopdown = GtkFunction<FnPopdown>("gtk_menu_popdown");
    if (menu.m_popupShown && menu.m_menu && pfnPopdown)
        pfnPopdown(menu.m_menu);
}

void CToolkit::RaiseWindows(const std::string& strToken)
{
    std::vector<wxTopLevelWindow*> windows;
    if (auto* pMain = dynamic_cast<wxTopLevelWindow*>(g_pMainWindow))
    {
        if (pMain->IsIconized())
            pMain->Iconize(false);
        windows.push_back(pMain);
    }
    for (wxDialog* pDialog : ModalTracker().m_dialogs)
    {
        if (pDialog != g_pMainWindow && pDialog->GetHandle())
            windows.push_back(pDialog);
    }
    if (windows.empty())
        return;
    // A token is good for one activation: the innermost window, which has the input, takes it.
    for (size_t i = 0; i + 1 < windows.size(); ++i)
        windows[i]->Raise();
    wxTopLevelWindow* pFront = windows.back();
    if (strToken.empty() || !PresentWithToken(pFront->GetHandle(), strToken))
    {
        pFront->Raise();
        // A desktop that keeps other programs from taking the focus shows the request instead.
        pFront->RequestUserAttention();
    }
}

bool CToolkit::IsWayland()
{
#ifdef GDK_WINDOWING_WAYLAND
    GdkDisplay* pDisplay = gdk_display_get_default();
    return pDisplay && GDK_IS_WAYLAND_DISPLAY(pDisplay);
#else
    return false;
#endif
}

void CToolkit::SetHooks(ToolkitHooks hooks)
{
    g_hooks = std::move(hooks);
}

void CToolkit::ClearHooks()
{
    g_hooks = ToolkitHooks();
    g_bEnding = false;  // one test's signal does not end the next test's dialogs
    g_nEndRequested = 0;
}
