# Warnings for our own targets only; third-party headers come in as system
# includes and stay quiet. The platform writes type codes as multi-character
# constants ('HVIF'), so those are not warned about.
function(tolm_warnings target)
	target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-multichar)
endfunction()
