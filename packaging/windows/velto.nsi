; The setup program of velto for Windows, made on Linux by scripts/package-windows:
;   makensis -DVERSION=1.0.0 -DPUBLISHER=... -DSTAGE=folder -DFILES=install.nsh
;            -DUNFILES=uninstall.nsh -DICON=velto.ico -DOUTFILE=velto-1.0.0-setup.exe velto.nsi
; STAGE is what `cmake --install` made of the Windows build; FILES and UNFILES put each of its
; files into the program folder and take them out again, so the uninstaller removes exactly what
; was installed and nothing else: not velto.INI, the user's settings in the Windows folder.
; /S installs and uninstalls without a window; /D=FOLDER (last) chooses the program folder.

!ifndef VERSION | PUBLISHER | STAGE | FILES | UNFILES | ICON | OUTFILE
  !error "velto.nsi is made by scripts/package-windows, which gives it its definitions"
!endif

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
; Program Files and the machine's uninstall entry both need an administrator.
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velto"
; velto in "Open with" for .txa exports, never as their default program: the ending names our
; ProgID among the ones it may open with, and Applications\velto.exe tells the shell what velto
; opens and how. The ending's own default value is left to whichever program owns it.
!define PROGID "velto.txa"
!define PROGID_KEY "Software\Classes\${PROGID}"
!define OPEN_WITH_KEY "Software\Classes\.txa\OpenWithProgids"
!define APPLICATION_KEY "Software\Classes\Applications\velto.exe"
!if /FileExists "${STAGE}\velto.exe"
  !define HAVE_VELTO
  !define MAIN_PROGRAM "velto.exe"
!else
  !define MAIN_PROGRAM "txa2txd.exe"
!endif

Name "velto ${VERSION}"
OutFile "${OUTFILE}"
; $PROGRAMFILES is the 32-bit folder ("Program Files (x86)" on 64-bit Windows), the one for a
; 32-bit program.
InstallDir "$PROGRAMFILES\velto"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "velto ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "velto"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "velto ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"

!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; No "run velto now" on the last page: started from here velto would run as administrator, and
; its velto.INI would go to the Windows folder itself instead of the user's virtual copy.
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The shortcut goes to the Start menu of every user, as the programs are there for all.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

; Explorer reads the associations again (SHCNE_ASSOCCHANGED), so "Open with" shows the change
; at once.
!macro ASSOCIATIONS_CHANGED prefix
Function ${prefix}AssociationsChanged
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
FunctionEnd
!macroend
!ifdef HAVE_VELTO
  !insertmacro ASSOCIATIONS_CHANGED ""
  !insertmacro ASSOCIATIONS_CHANGED "un."
!endif

Section "velto"
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
!ifdef HAVE_VELTO
  CreateShortCut "$SMPROGRAMS\velto.lnk" "$INSTDIR\velto.exe"
  WriteRegStr HKLM "${PROGID_KEY}" "" "Clarion application text export"
  WriteRegStr HKLM "${PROGID_KEY}\DefaultIcon" "" "$INSTDIR\velto.exe,0"
  WriteRegStr HKLM "${PROGID_KEY}\shell\open\command" "" '"$INSTDIR\velto.exe" "%1"'
  WriteRegStr HKLM "${OPEN_WITH_KEY}" "${PROGID}" ""
  WriteRegStr HKLM "${APPLICATION_KEY}" "FriendlyAppName" "velto"
  WriteRegStr HKLM "${APPLICATION_KEY}\SupportedTypes" ".txa" ""
  WriteRegStr HKLM "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\velto.exe" "%1"'
  Call AssociationsChanged
!endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "velto"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KB, as Apps & Features shows it: what the program folder holds now.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: whatever the user put there stays.
  RMDir "$INSTDIR"
!ifdef HAVE_VELTO
  Delete "$SMPROGRAMS\velto.lnk"
  DeleteRegKey HKLM "${PROGID_KEY}"
  DeleteRegKey HKLM "${APPLICATION_KEY}"
  DeleteRegValue HKLM "${OPEN_WITH_KEY}" "${PROGID}"
  ; The ending's keys only when nothing else is left in them.
  DeleteRegKey /ifempty HKLM "${OPEN_WITH_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.txa"
  Call un.AssociationsChanged
!endif
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
