// The modules of the signed-in shell, loaded together the first time the shell
// shows; one list, so tests can load them ahead of their first render.
export const loadShellModules = () =>
  Promise.all([
    import('../features/shell/components/app-shell'),
    import('../features/chat/components/conversation-drawer'),
    import('../features/approvals/components/actions-switch'),
    import('../features/world/stage/swarm-stage'),
    import('../features/world/components/world-overlay'),
    import('../features/attachments/components/composer-attachments'),
    import('../features/work-order/components/worker-work-order-card'),
    import('../features/settings/components/settings-window'),
    import('../features/billing/components/olvy-controls'),
    import('../features/tour/components/tour-pieces'),
    import('../features/brain-globe/components/brain-layer'),
    import('../features/brain-uploads/components/brain-upload-arrivals'),
    import('../features/brain-hud/components/brain-hud'),
    import('../features/memory-explorer/memory-explorer'),
    import('../features/first-run/components/first-run-conductor'),
    import('../features/machine/components/first-run-parts'),
    import('../features/getting-started/components/onboarding-surfaces'),
    import('../features/automations/components/automation-editor-modal'),
    import('../features/library/components/artifact-window'),
    import('../features/voice/voice-session'),
    import('./focus-hud'),
  ]);
