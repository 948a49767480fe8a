// The privacy switches: personalization, adaptive learning, usage analytics,
// and the sale-and-share opt-out that vetoes analytics.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Eye } from 'lucide-react';
import { useEffect, useState } from 'react';
import { ErrorLine, SettingsFrame, ToggleRow, bodyText } from '../../../components/settings-kit';
import { api } from '../../../lib/cloud/api';
import { ANALYTICS_COPY, useAnalyticsConsentStore, type ConsentPhase } from '../../../stores/analytics-consent-store';

type ConsentKey = 'tier3_personalization' | 'tier4_adaptive_learning' | 'ccpa_opt_out';
type Consent = Record<ConsentKey, boolean>;

const DEFAULTS: Consent = { tier3_personalization: true, tier4_adaptive_learning: true, ccpa_opt_out: false };
const CONSENT_KEY = ['user', 'consent'] as const;

const LEARNING: readonly { key: ConsentKey; label: string; hint: string }[] = [
  { key: 'tier3_personalization', label: 'Personalization', hint: 'Olvy keeps what she learns about you.' },
  {
    key: 'tier4_adaptive_learning',
    label: 'Adaptive learning',
    hint: 'Olvy adjusts how she works from how you work.',
  },
];

function consentFrom(answer: unknown): Consent {
  const raw = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
  const read = (key: ConsentKey) => (typeof raw[key] === 'boolean' ? (raw[key] as boolean) : DEFAULTS[key]);
  return {
    tier3_personalization: read('tier3_personalization'),
    tier4_adaptive_learning: read('tier4_adaptive_learning'),
    ccpa_opt_out: read('ccpa_opt_out'),
  };
}

export interface UsageAnalyticsSwitchProps {
  readonly enabled: boolean;
  readonly phase: ConsentPhase;
  readonly saving: boolean;
  readonly saveError: boolean;
  readonly saleShareOptOut: boolean;
  readonly onChange: (on: boolean) => void;
}

export function UsageAnalyticsSwitch({
  enabled,
  phase,
  saving,
  saveError,
  saleShareOptOut,
  onChange,
}: UsageAnalyticsSwitchProps) {
  const ready = phase === 'ready';
  return (
    <>
      <ToggleRow
        label={ANALYTICS_COPY.toggleLabel}
        hint={saleShareOptOut ? ANALYTICS_COPY.saleShareVetoHint : ANALYTICS_COPY.toggleHint}
        checked={ready && enabled && !saleShareOptOut}
        disabled={!ready || saving || saleShareOptOut}
        onChange={onChange}
      />
      {phase === 'error' && <ErrorLine text={ANALYTICS_COPY.loadError} />}
      {ready && saveError && <ErrorLine text={ANALYTICS_COPY.saveError} />}
    </>
  );
}

export function PrivacyBlock() {
  const queryClient = useQueryClient();
  const consent = useQuery({ queryKey: CONSENT_KEY, queryFn: () => api.user.getConsent<unknown>(), retry: false });
  const analytics = useAnalyticsConsentStore();
  const [saveFailed, setSaveFailed] = useState(false);
  const answered = consent.isSuccess || consent.isError;
  const values = consentFrom(consent.data);

  useEffect(() => {
    const { phase, load } = useAnalyticsConsentStore.getState();
    if (phase === 'idle' || phase === 'error') void load();
  }, []);

  // The switch moves at once; a refused save puts it back and says so.
  async function change(key: ConsentKey, on: boolean) {
    const before = values;
    queryClient.setQueryData(CONSENT_KEY, { ...before, [key]: on });
    setSaveFailed(false);
    try {
      await api.user.updateConsent({ [key]: on });
    } catch {
      queryClient.setQueryData(CONSENT_KEY, (now: unknown) => ({ ...consentFrom(now), [key]: before[key] }));
      setSaveFailed(true);
      return;
    }
    if (key === 'ccpa_opt_out') void useAnalyticsConsentStore.getState().load();
  }

  const optedOut = values.ccpa_opt_out || analytics.consent?.sale_share_opt_out === true;
  return (
    <SettingsFrame title="Privacy" icon={Eye}>
      <p style={bodyText}>{ANALYTICS_COPY.privacyIntro}</p>
      {LEARNING.map(({ key, label, hint }) => (
        <ToggleRow
          key={key}
          label={label}
          hint={hint}
          checked={values[key]}
          disabled={!answered}
          onChange={(on) => void change(key, on)}
        />
      ))}
      <UsageAnalyticsSwitch
        enabled={analytics.consent?.enabled === true}
        phase={analytics.phase}
        saving={analytics.saving}
        saveError={analytics.saveError}
        saleShareOptOut={optedOut}
        onChange={(on) => void analytics.setEnabled(on)}
      />
      <div style={{ height: 1, background: 'rgba(255,255,255,0.06)' }} />
      <ToggleRow
        label="Do not sell or share my personal information"
        hint="For California residents (CCPA/CPRA). Turning this on disables any analytics-style sharing for your account."
        checked={values.ccpa_opt_out}
        disabled={!answered}
        onChange={(on) => void change('ccpa_opt_out', on)}
      />
      {saveFailed && <ErrorLine text={ANALYTICS_COPY.saveError} />}
    </SettingsFrame>
  );
}
