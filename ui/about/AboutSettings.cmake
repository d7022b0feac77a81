# The About window's build settings, in one place: the credit line, the web
# address and the contact address, written into a generated header.
set(QUORVEL_CREDIT_LINE "Made by the Quorvel developers" CACHE STRING "The About window's credit line")
set(QUORVEL_WEB_ADDRESS "https://quorvel.example" CACHE STRING "The About window's web address")
set(QUORVEL_CONTACT_ADDRESS "mail@quorvel.example" CACHE STRING "The About window's contact e-mail address")

# Each value becomes the inside of a C++ string literal.
foreach(setting CREDIT_LINE WEB_ADDRESS CONTACT_ADDRESS)
    string(REPLACE "\\" "\\\\" literal "${QUORVEL_${setting}}")
    string(REPLACE "\"" "\\\"" literal "${literal}")
    string(REPLACE "\n" "\\n" literal "${literal}")
    set(QUORVEL_${setting}_LITERAL "${literal}")
endforeach()

set(QUORVEL_ABOUT_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/AboutSettings.h.in
               ${QUORVEL_ABOUT_GENERATED}/ui/about/AboutSettings.h @ONLY)
if(TARGET quorvel_ui)
    target_include_directories(quorvel_ui PUBLIC ${QUORVEL_ABOUT_GENERATED})
endif()
