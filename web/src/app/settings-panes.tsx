// The settings panes by section, each loaded when first shown. Sections whose
// pane is still to come show their header only.
import { lazy } from 'react';
import type { SettingsPanes } from '../features/settings/components/settings-pane';

export const settingsPanes: SettingsPanes = {
  account: lazy(async () => ({
    default: (await import('../features/settings/panes/account-pane')).AccountSection,
  })),
  preferences: lazy(async () => ({
    default: (await import('../features/settings/panes/preferences-pane')).PreferencesPane,
  })),
  olvy: lazy(async () => {
    const [{ OlvyPane }, { AbilitiesPanel }, { useSettingsStore }, { clearVoiceTokenCache }] = await Promise.all([
      import('../features/companion-config/components/olvy-pane'),
      import('../features/settings/panels/abilities-panel'),
      import('../features/settings/hooks/settings-store'),
      import('../features/voice/voice-token'),
    ]);
    const Abilities = () => <AbilitiesPanel />;
    return {
      default: function OlvySection() {
        const tab = useSettingsStore((state) => state.olvyTab);
        const setTab = useSettingsStore((state) => state.setOlvyTab);
        return <OlvyPane tab={tab} onTab={setTab} Abilities={Abilities} onVoiceSaved={clearVoiceTokenCache} />;
      },
    };
  }),
  channels: lazy(async () => ({
    default: (await import('../features/settings/panes/channels-pane')).ChannelsPane,
  })),
  // The diagnostics close the machine pane; the pane itself draws nothing outside the desktop shell.
  machine: lazy(async () => {
    const [machine, diagnostics] = await Promise.all([
      import('../features/machine/components/machine-pane'),
      import('../features/diagnostics/components/diagnostics-block'),
    ]);
    return { default: () => <machine.MachinePane Diagnostics={diagnostics.DiagnosticsBlock} /> };
  }),
  usage: {
    pane: lazy(async () => {
      const [{ CreditUsagePane }, { ShortfallOffer }] = await Promise.all([
        import('../features/billing/components/credit-usage-pane'),
        import('../features/billing/components/shortfall-offer'),
      ]);
      return { default: () => <CreditUsagePane Shortfall={ShortfallOffer} /> };
    }),
    headerRight: lazy(async () => ({
      default: (await import('../features/billing/components/credit-usage-top-up')).CreditUsageTopUp,
    })),
  },
  plans: lazy(async () => {
    const { BillingPortalSection } = await import('../features/billing/components/billing-portal-section');
    return { default: () => <BillingPortalSection /> };
  }),
};
