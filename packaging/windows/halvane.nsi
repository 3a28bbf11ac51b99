; The Windows installer: Halvane.exe and Halvane.scr into the system
; directory (Halvane.scr starts Halvane.exe from there), an uninstaller with
; its Add/Remove Programs entry, and on request Halvane as the current
; screensaver. Built by the CMake target halvane_installer with
;   makensis -DVERSION=1.0 -DPROGRAM_DIR=dir -DICON=file.ico -DHOME_PAGE=url
;            -DOUTFILE=setup.exe halvane.nsi
;
; Silent use: "setup.exe /S" installs with the default choices (Halvane
; becomes the current screensaver); "Uninstall.exe /S" removes everything
; but the user's settings, "Uninstall.exe /S /REMOVESETTINGS" those too.

Unicode true
Target amd64-unicode

!include MUI2.nsh
!include x64.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvane"
!define SETTINGS_KEY "Software\Tellwright\Halvane"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "Halvane"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Halvane"
RequestExecutionLevel admin
ManifestSupportedOS all
BrandingText "Halvane ${VERSION}"

; The same inputs give the same installer: no file times are stored, and the
; solid LZMA stream depends on the bytes alone.
SetDateSave off
SetCompressor /SOLID lzma
SetOverwrite on

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Halvane"
VIAddVersionKey "CompanyName" "Tellwright"
VIAddVersionKey "FileDescription" "Halvane Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Tellwright"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Our programs are 64-bit: the 64-bit system directory and registry view,
; whatever the process would be redirected to.
!macro UseNativeViews
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Halvane needs a 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    ${DisableX64FSRedirection}
    SetRegView 64
!macroend

Function .onInit
    !insertmacro UseNativeViews
FunctionEnd

Section "Halvane screensaver (required)" SectionPrograms
    SectionIn RO
    SetOutPath "$SYSDIR"
    File "${PROGRAM_DIR}/Halvane.exe"
    File "${PROGRAM_DIR}/Halvane.scr"

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Halvane"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tellwright"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\Halvane.scr"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    ; Quoted: the folder may hold blanks.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$SYSDIR" "/M=Halvane.* /S=0K /G=0" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Halvane the current screensaver" SectionCurrent
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\Halvane.scr"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

Section "un.Halvane screensaver" SectionUninstallPrograms
    SectionIn RO
    ; The system's screensaver goes back to none when it was ours.
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} $0 == "$SYSDIR\Halvane.scr"
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "0"
    ${EndIf}
    Delete /REBOOTOK "$SYSDIR\Halvane.exe"
    Delete /REBOOTOK "$SYSDIR\Halvane.scr"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Remove my Halvane settings" SectionRemoveSettings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    ; The maker's key goes too once nothing else of it is left.
    DeleteRegKey /ifempty HKCU "Software\Tellwright"
SectionEnd

Function un.onInit
    !insertmacro UseNativeViews
    ; Silent removal keeps the settings unless asked on the command line.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVESETTINGS" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SectionRemoveSettings}
    ${EndIf}
FunctionEnd
