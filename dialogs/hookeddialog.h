#ifndef PAPANEL_HOOKEDDIALOG_H
#define PAPANEL_HOOKEDDIALOG_H

#include "dialogs/hookeddialogbase.h"

// A dialog class of the panel (HookedDialogBase says what they share).
//
// Derived is the dialog class. The hook handle and the pointer-over-button
// flag belong to the class: every dialog class has its own pair and its own
// hook procedure, shared by all its objects.
//
// Derived provides watchedButtons(), may override windowClosing() (run first
// when the window is closed), says with logsHookInstall whether installHook()
// writes "installHook" to the debug output.
template<typename Derived> class HookedDialog : public HookedDialogBase
{
public:
    explicit HookedDialog(QWidget *parent)
        : HookedDialogBase(parent, classHook())
    { }

    // The class's installed hook, or null.
    static MouseHook::Handle &hookHandle() { return classHook().handle; }

    // The pointer was last seen over one of the class's watched buttons.
    static bool &overButton() { return classHook().overButton; }

    // Removes the class's hook, if one is installed. Safe to call any number
    // of times.
    static void removeHook() { classHook().remove(); }

    // The class's hook procedure.
    static MouseHook::LResult PAPANEL_HOOK_CALL mouseHookProc(int code, MouseHook::WParam message,
                                                              MouseHook::LParam data)
    {
        return MouseHook::process(hookHandle(), overButton(), classHook().bandRows, code, message,
                                  data);
    }

private:
    static ClassHook &classHook()
    {
        static ClassHook hook = {nullptr,
                                 false,
                                 nullptr,
                                 &HookedDialog::mouseHookProc,
                                 Derived::logsHookInstall,
                                 MouseHook::bandHeight};
        return hook;
    }
};

#endif // PAPANEL_HOOKEDDIALOG_H
