#!/usr/bin/env bash
# The filter of Wine's own Direct3D messages drops the harmless wordings of
# Wine 8 and Wine 10 and keeps everything else, also messages that only start
# like a harmless one.
set -uo pipefail
# shellcheck source=tests/e2e/wine_own_messages.sh
source "$(dirname "$0")/wine_own_messages.sh"

# "drop|message" or "keep|message".
cases=(
    'drop|warn:d3d:state_debug_monitor token: 0xbaadcafe'
    'drop|warn:d3d9:d3d9_device_QueryInterface {580ca87e-1d3c-4d54-991d-b7d3e3c298ce} not implemented'
    'drop|warn:d3d9:d3d9_swapchain_QueryInterface {580ca87e-1d3c-4d54-991d-b7d3e3c298ce} not implemented'
    # Wine 8, then Wine 10
    'drop|warn:d3d:wined3d_context_gl_bind_shader_resources No resource view bound at index 0, 1.'
    'drop|warn:d3d:wined3d_context_gl_bind_shader_resources No resource view bound at index 1.'
    'drop|warn:d3d:wined3d_context_gl_bind_shader_resources No resource view bound at index 0.'
    'drop|warn:d3d:wined3d_device_gl_create_bo Failed to allocate buffer.'
    'drop|warn:d3d:adapter_gl_alloc_bo Failed to create OpenGL buffer.'
    'drop|warn:d3d_perf:wined3d_device_gl_create_bo Failed to suballocate buffer from the client thread.'
    # About the program's calls, or more than the harmless message says
    'keep|warn:d3d:wined3d_context_gl_bind_shader_resources No resource view bound at index 1, 2.'
    'keep|warn:d3d:wined3d_context_gl_bind_shader_resources No resource view bound at index 1. Shader 0x1234.'
    'keep|warn:d3d_perf:wined3d_device_gl_create_bo Failed to suballocate buffer from the client thread. Size 64.'
    'keep|warn:d3d9:d3d9_device_QueryInterface {6d3c3d9b-0000-0000-0000-000000000000} not implemented'
    'keep|err:d3d:wined3d_device_set_render_state Invalid state 0xbaadcafe.'
    'keep|warn:d3d:wined3d_texture_init Format WINED3DFMT_X8R8G8B8 not supported.'
    'keep|err:d3d9:d3d9_device_SetTexture Invalid stage 17.'
)
failed=0
for entry in "${cases[@]}"; do
    expected=${entry%%|*} message=${entry#*|}
    left=$(printf '%s\n' "$message" | halvane_drop_wine_own_messages)
    if [ -n "$left" ]; then actual=keep; else actual=drop; fi
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: expected $expected, got $actual: $message" >&2
        failed=1
    fi
done
# A mix keeps exactly the program's messages, in their order.
left=$(printf '%s\n' 'warn:d3d:state_debug_monitor token: 0xbaadcafe' 'err:d3d:a first' \
    'warn:d3d:wined3d_context_gl_bind_shader_resources No resource view bound at index 1.' 'err:d3d:b second' |
    halvane_drop_wine_own_messages)
if [ "$left" != $'err:d3d:a first\nerr:d3d:b second' ]; then
    echo "FAIL: the mix left: $left" >&2
    failed=1
fi
[ $failed -eq 0 ] && echo "all ${#cases[@]} messages sorted as expected"
exit $failed
