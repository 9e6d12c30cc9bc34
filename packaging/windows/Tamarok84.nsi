; The Windows installer: Tamarok84.dll with its factory presets and a read-me
; into the VST2 folder the user picks, the VST3 bundle and the CLAP module
; into the folders every VST3 and CLAP host scans, and an uninstaller that
; Add/Remove Programs lists. scripts/package-windows.sh builds it:
;   makensis -DVERSION=1.0.0 -DDLL=... -DVST3=BUNDLE -DCLAP=MODULE -DPRESETS=DIR -DREADME=... -DOUTFILE=... Tamarok84.nsi
; Silent: Setup.exe /S [/D=FOLDER]; the uninstaller takes /S too.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

!define PRODUCT_KEY "Software\Tamarok84"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tamarok84"
!define UNINSTALLER_FOLDER "$PROGRAMFILES64\Tamarok84"
!define UNINSTALLER "Uninstall Tamarok84.exe"
!define VST3_FOLDER "$COMMONFILES64\VST3"
!define VST3_BUNDLE "${VST3_FOLDER}\Tamarok84.vst3"
!define CLAP_FOLDER "$COMMONFILES64\CLAP"

Name "Tamarok84 ${VERSION}"
OutFile "${OUTFILE}"
; The common VST2 folder, or the one chosen last time.
InstallDir "$COMMONFILES64\VST2"
InstallDirRegKey HKLM "${PRODUCT_KEY}" "VST2Folder"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tamarok84"
VIAddVersionKey "CompanyName" "Tamarok84 DSP"
VIAddVersionKey "FileDescription" "Tamarok84 ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright 2026 Tamarok84 DSP"

!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup installs the Tamarok84 VST 2 plug-in, its factory presets and a read-me into this folder. Choose the folder your host scans for VST 2 plug-ins. The VST 3 and CLAP plug-ins go into Common Files\VST3 and Common Files\CLAP, where every host of those looks."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Exactly the files an install puts into the plug-in folder, and no others.
!macro RemovePluginFiles folder
    Delete "${folder}\Tamarok84.dll"
    Delete "${folder}\Sweep.fxp"
    Delete "${folder}\Pedal.fxp"
    Delete "${folder}\Fast.fxp"
    Delete "${folder}\Rise.fxp"
    Delete "${folder}\Fall.fxp"
    Delete "${folder}\Tamarok84.fxb"
    Delete "${folder}\Tamarok84 ReadMe.txt"
!macroend

; The VST3 bundle, and its folders up to the common VST3 folder, which goes
; too when this install made it.
!macro RemoveVst3Bundle
    Delete "${VST3_BUNDLE}\Contents\x86_64-win\Tamarok84.vst3"
    Delete "${VST3_BUNDLE}\Contents\Resources\moduleinfo.json"
    RMDir "${VST3_BUNDLE}\Contents\x86_64-win"
    RMDir "${VST3_BUNDLE}\Contents\Resources"
    RMDir "${VST3_BUNDLE}\Contents"
    RMDir "${VST3_BUNDLE}"
    ReadRegStr $2 HKLM "${PRODUCT_KEY}" "CreatedVST3Folder"
    ${If} $2 == "1"
        RMDir "${VST3_FOLDER}"
    ${EndIf}
!macroend

; The CLAP module, and the common CLAP folder when this install made it.
!macro RemoveClapModule
    Delete "${CLAP_FOLDER}\Tamarok84.clap"
    ReadRegStr $2 HKLM "${PRODUCT_KEY}" "CreatedCLAPFolder"
    ${If} $2 == "1"
        RMDir "${CLAP_FOLDER}"
    ${EndIf}
!macroend

Section "Tamarok84"
    ; An earlier install elsewhere goes, so that hosts find one Tamarok84.
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST2Folder"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        !insertmacro RemovePluginFiles $0
        ReadRegStr $1 HKLM "${PRODUCT_KEY}" "CreatedVST2Folder"
        ${If} $1 == "1"
            RMDir $0
        ${EndIf}
        DeleteRegValue HKLM "${PRODUCT_KEY}" "CreatedVST2Folder"
    ${EndIf}

    ; The folder is removed again on uninstall only if this install made it.
    ReadRegStr $1 HKLM "${PRODUCT_KEY}" "CreatedVST2Folder"
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $1 "1"
    ${EndIf}

    SetOutPath "$INSTDIR"
    SetOverwrite on
    File "/oname=Tamarok84.dll" "${DLL}"
    File "/oname=Sweep.fxp" "${PRESETS}/Sweep.fxp"
    File "/oname=Pedal.fxp" "${PRESETS}/Pedal.fxp"
    File "/oname=Fast.fxp" "${PRESETS}/Fast.fxp"
    File "/oname=Rise.fxp" "${PRESETS}/Rise.fxp"
    File "/oname=Fall.fxp" "${PRESETS}/Fall.fxp"
    File "/oname=Tamarok84.fxb" "${PRESETS}/Tamarok84.fxb"
    File "/oname=Tamarok84 ReadMe.txt" "${README}"

    ; The VST3 bundle: always in the common VST3 folder.
    ReadRegStr $2 HKLM "${PRODUCT_KEY}" "CreatedVST3Folder"
    ${IfNot} ${FileExists} "${VST3_FOLDER}\*.*"
        StrCpy $2 "1"
    ${EndIf}
    SetOutPath "${VST3_BUNDLE}\Contents\x86_64-win"
    File "/oname=Tamarok84.vst3" "${VST3}/Contents/x86_64-win/Tamarok84.vst3"
    SetOutPath "${VST3_BUNDLE}\Contents\Resources"
    File "/oname=moduleinfo.json" "${VST3}/Contents/Resources/moduleinfo.json"
    ${If} $2 == "1"
        WriteRegStr HKLM "${PRODUCT_KEY}" "CreatedVST3Folder" "1"
    ${EndIf}

    ; The CLAP module: always in the common CLAP folder.
    ReadRegStr $2 HKLM "${PRODUCT_KEY}" "CreatedCLAPFolder"
    ${IfNot} ${FileExists} "${CLAP_FOLDER}\*.*"
        StrCpy $2 "1"
    ${EndIf}
    SetOutPath "${CLAP_FOLDER}"
    File "/oname=Tamarok84.clap" "${CLAP}"
    ${If} $2 == "1"
        WriteRegStr HKLM "${PRODUCT_KEY}" "CreatedCLAPFolder" "1"
    ${EndIf}

    CreateDirectory "${UNINSTALLER_FOLDER}"
    WriteUninstaller "${UNINSTALLER_FOLDER}\${UNINSTALLER}"

    WriteRegStr HKLM "${PRODUCT_KEY}" "VST2Folder" "$INSTDIR"
    ${If} $1 == "1"
        WriteRegStr HKLM "${PRODUCT_KEY}" "CreatedVST2Folder" "1"
    ${EndIf}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tamarok84 ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tamarok84 DSP"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${UNINSTALLER_FOLDER}\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${UNINSTALLER_FOLDER}\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; The plug-in folder is the one the install wrote down; the uninstaller
    ; itself lives in its own folder ($INSTDIR here).
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "VST2Folder"
    ${If} $0 != ""
        !insertmacro RemovePluginFiles $0
        ReadRegStr $1 HKLM "${PRODUCT_KEY}" "CreatedVST2Folder"
        ${If} $1 == "1"
            RMDir $0
        ${EndIf}
    ${EndIf}
    !insertmacro RemoveVst3Bundle
    !insertmacro RemoveClapModule
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PRODUCT_KEY}"
SectionEnd
