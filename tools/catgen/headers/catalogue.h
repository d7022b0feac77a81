/* The headers every catalogue row is checked against, in include order: the
   generator's preprocessor scan and its C and C++ probes (i686 and x86-64), and the
   checks of tests/data, all start with this text. Windows 10 (_WIN32_WINNT 0x0A00)
   and no UNICODE, so a plain name such as LOGFONT is the ANSI form; SECURITY_WIN32
   is the security headers' SSPI choice. */
#define _WIN32_WINNT 0x0A00
#define WINVER 0x0A00
#define NTDDI_VERSION 0x0A000000
#define SECURITY_WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wininet.h>
#include <lm.h>
#include <psapi.h>
#include <winspool.h>
#include <mmsystem.h>
#include <imm.h>
#include <lzexpand.h>
#include <winnetwk.h>
#include <oleauto.h>
#include <winver.h>
#include <urlmon.h>
#include <winternl.h>
#include <dwmapi.h>
#include <uxtheme.h>
#include <shellscalingapi.h>
#include <iphlpapi.h>
#include <setupapi.h>
#include <cfgmgr32.h>
#include <dbghelp.h>
#include <wtsapi32.h>
#include <bcrypt.h>
#include <ncrypt.h>
#include <security.h>
#include <wincred.h>
#include <wintrust.h>
#include <softpub.h>
#include <mscat.h>
#include <userenv.h>
#include <powrprof.h>
#include <hidsdi.h>
#include <hidpi.h>
#include <ras.h>
#include <raserror.h>
#include <windns.h>
#include <wlanapi.h>
#include <pdh.h>
#include <mmreg.h>
#include <msacm.h>
#include <vfw.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <oledlg.h>
#include <sql.h>
#include <sqlext.h>
#include <icm.h>
#include <winevt.h>
#include <msi.h>
#include <msiquery.h>
#include <winldap.h>
#include <tapi.h>
#include <ntsecapi.h>
#include <usp10.h>
#include <winscard.h>
#include <physicalmonitorenumerationapi.h>
#include <highlevelmonitorconfigurationapi.h>
#include <bluetoothapis.h>
#include <winusb.h>
#include <ktmw32.h>
#include <authz.h>
#include <virtdisk.h>
#include <restartmanager.h>
#include <mprapi.h>
#include <dhcpcsdk.h>
#include <fwpmu.h>
#include <tlhelp32.h>
#include <evntrace.h>
#include <dsgetdc.h>
#include <dsrole.h>
#include <imagehlp.h>
#include <ws2spi.h>
#include <olectl.h>
#include <winineti.h>
#include <icmpapi.h>
#include <mmddk.h>
#include <evntprov.h>
#include <davclnt.h>
#include <mapi.h>
#include <winsnmp.h>
#include <snmp.h>
#include <mgmtapi.h>
#include <ntdsapi.h>
#include <esent.h>
#include <p2p.h>
#include <wct.h>
#include <schannel.h>
#include <sddl.h>
#include <aclapi.h>
#include <winefs.h>
#include <propvarutil.h>
#include <propsys.h>
#include <tdh.h>
#include <newdev.h>
#include <slpublic.h>
/* winhttp.h comes last, read beside wininet.h: the names both declare keep
   wininet's meaning. Its clashing typedefs are renamed while it is read, and its
   INTERNET_SCHEME_* macros (values that contradict wininet's enumeration: HTTPS is
   2 there, 4 in wininet) are dropped after it. */
#define INTERNET_SCHEME WinHttp_INTERNET_SCHEME
#define LPINTERNET_SCHEME WinHttp_LPINTERNET_SCHEME
#define URL_COMPONENTS WinHttp_URL_COMPONENTS
#define LPURL_COMPONENTS WinHttp_LPURL_COMPONENTS
#define URL_COMPONENTSW WinHttp_URL_COMPONENTSW
#define LPURL_COMPONENTSW WinHttp_LPURL_COMPONENTSW
#define HTTP_VERSION_INFO WinHttp_HTTP_VERSION_INFO
#define LPHTTP_VERSION_INFO WinHttp_LPHTTP_VERSION_INFO
#include <winhttp.h>
#undef INTERNET_SCHEME
#undef LPINTERNET_SCHEME
#undef URL_COMPONENTS
#undef LPURL_COMPONENTS
#undef URL_COMPONENTSW
#undef LPURL_COMPONENTSW
#undef HTTP_VERSION_INFO
#undef LPHTTP_VERSION_INFO
#undef INTERNET_SCHEME_HTTP
#undef INTERNET_SCHEME_HTTPS
#undef INTERNET_SCHEME_FTP
#undef INTERNET_SCHEME_SOCKS
