# Sourced by wine_d3d_messages.sh: the messages Wine's Direct3D runtime prints
# about itself whatever a program does, and the filter that drops them. Each
# pattern (extended regular expression, matched against "class:channel:function
# text") comes with the reason it is not about the program's calls.
halvane_wine_own_messages=(
    # Wine applies every render state once when it makes the device, the debug
    # monitor token's default among them; the program never sets that state.
    'warn:d3d:state_debug_monitor token: 0xbaadcafe'
    # Wine's d3d9 asks its own device and swap chain for an interface it does
    # not have while it makes their surfaces, inside CreateDevice; the program
    # calls no QueryInterface.
    'warn:d3d9:d3d9_(device|swapchain)_QueryInterface \{580ca87e-1d3c-4d54-991d-b7d3e3c298ce\} not implemented'
    # Wine's d3d9 binds a shader model 2 pixel program's textures by stage,
    # not through the resource views its shared code looks for first; the
    # draws sample the textures that are set (see the frame pictures). Wine 8
    # names the shader type and the index ("index 0, 1."), Wine 10 the index
    # alone ("index 1.").
    'warn:d3d:wined3d_context_gl_bind_shader_resources No resource view bound at index (0, )?[0-9]+\.$'
    # For a D3DLOCK_DISCARD lock Wine first tries to take fresh memory from
    # OpenGL on the program's own thread; when that first try fails it says
    # so and locks the ordinary way, which is equally valid. Wine 10 says it
    # on its performance channel, about taking a part of a larger buffer.
    'warn:d3d:(wined3d_device_gl_create_bo Failed to allocate buffer|adapter_gl_alloc_bo Failed to create OpenGL buffer)\.$'
    'warn:d3d_perf:wined3d_device_gl_create_bo Failed to suballocate buffer from the client thread\.$'
)

# halvane_drop_wine_own_messages: copies standard input ("class:channel:function
# text" lines) to standard output without Wine's own messages.
halvane_drop_wine_own_messages() {
    local arguments=() pattern
    for pattern in "${halvane_wine_own_messages[@]}"; do arguments+=(-e "$pattern"); done
    grep -vE "${arguments[@]}" || true
}
