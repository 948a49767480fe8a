// Automatic top-ups: when the balance drops to a threshold, the card on file
// brings it up to a target, within a monthly cap.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import {
  ErrorLine,
  KitButton,
  SettingsFrame,
  ToggleSwitch,
  fieldSurface,
  hintText,
} from '../../../components/settings-kit';
import { formatCents } from '../../../lib/billing/format';
import { userMessage } from '../../../lib/cloud/api-error';
import { fonts, palette } from '../../../lib/kit';
import { autoRechargeQuery, billingKeys, saveAutoRecharge as save } from '../api/billing-queries';
import { checkSave, digitsOnly, initialFields, type RechargeFields } from '../hooks/auto-recharge-form';
import { LoadingLine, ReadFailed } from './card-states';

function NumberField({
  value,
  label,
  disabled,
  width,
  onChange,
}: {
  value: string;
  label: string;
  disabled: boolean;
  width: number;
  onChange: (value: string) => void;
}) {
  return (
    <input
      type="text"
      inputMode="numeric"
      aria-label={label}
      value={value}
      disabled={disabled}
      onChange={(event) => onChange(digitsOnly(event.target.value))}
      className="mx-1 rounded-md px-2 text-right align-middle disabled:opacity-50"
      style={{ ...fieldSurface, width, height: 28, fontFamily: fonts.mono, fontSize: 12.5, color: palette.heading }}
    />
  );
}

const Money = ({ children }: { children: ReactNode }) => (
  <span style={{ fontFamily: fonts.mono, fontSize: 11.5, color: palette.muted }}>({children})</span>
);

export function AutoRechargeCard() {
  const client = useQueryClient();
  const settings = useQuery(autoRechargeQuery());
  const [fields, setFields] = useState<RechargeFields | null>(null);
  // The switch's value while its change is on the way; the answer's otherwise.
  const [pendingSwitch, setPendingSwitch] = useState<boolean | null>(null);
  const [error, setError] = useState<string | null>(null);

  // The fields come from the first answer only; later answers move the switch alone.
  const data = settings.data;
  if (data && fields === null) setFields(initialFields(data));
  const enabled = pendingSwitch ?? data?.enabled === true;

  const toggle = useMutation({
    mutationFn: (next: boolean) => save({ enabled: next }),
    onError: (failure) => setError(userMessage(failure, "Couldn't change that — it's unchanged. Try again.")),
    onSuccess: (answer) => client.setQueryData(billingKeys.autoRecharge, answer),
    onSettled: () => setPendingSwitch(null),
  });
  const saving = useMutation({
    mutationFn: save,
    onError: (failure) => setError(userMessage(failure, "Couldn't save that — nothing changed. Try again.")),
    onSuccess: (answer) => {
      client.setQueryData(billingKeys.autoRecharge, answer);
      setError(null);
    },
  });

  if (!data || !fields) {
    return (
      <SettingsFrame title="Auto recharge">
        {settings.isError && !settings.isFetching ? (
          <ReadFailed text="Couldn't load automatic top-ups." onRetry={() => void settings.refetch()} />
        ) : (
          <LoadingLine text="Loading…" />
        )}
      </SettingsFrame>
    );
  }

  const centsPerCredit = typeof data.cents_per_credit === 'number' ? data.cents_per_credit : 1;
  const creditsInMoney = (value: string) =>
    formatCents(value === '' ? 0 : Math.round(Number.parseInt(value, 10) * centsPerCredit));
  const spent = data.month_spend_cents ?? 0;
  let status: string;
  if (toggle.isPending) status = 'Saving…';
  else if (data.enabled) status = spent > 0 ? `On · ${formatCents(spent)} used this month` : 'On';
  else status = 'Off';
  const busy = saving.isPending;
  const set = (field: keyof RechargeFields) => (value: string) => setFields({ ...fields, [field]: value });

  const onToggle = () => {
    const next = !enabled;
    setPendingSwitch(next);
    setError(null);
    toggle.mutate(next);
  };
  const onSave = () => {
    const checked = checkSave(fields);
    if (!checked.ok) {
      setError(checked.message);
      return;
    }
    setError(null);
    saving.mutate({ enabled, ...checked.body });
  };

  return (
    <SettingsFrame
      title="Auto recharge"
      right={
        <span className="flex items-center gap-3">
          <span data-recharge-status style={{ ...hintText, fontSize: 11.5 }}>
            {status}
          </span>
          <span style={{ fontFamily: fonts.mono, fontSize: 11, color: palette.secondary }}>
            {enabled ? 'Enabled' : 'Disabled'}
          </span>
          <ToggleSwitch enabled={enabled} onClick={onToggle} disabled={toggle.isPending} label="Automatic top-ups" />
        </span>
      }
    >
      <p className="leading-9" style={{ fontSize: 13, color: palette.body }}>
        When my balance drops to
        <NumberField
          value={fields.threshold}
          label="Top up when the balance drops to this many credits"
          disabled={busy}
          width={84}
          onChange={set('threshold')}
        />
        credits <Money>{creditsInMoney(fields.threshold)}</Money>, top up to
        <NumberField
          value={fields.target}
          label="Top up to this many credits"
          disabled={busy}
          width={84}
          onChange={set('target')}
        />
        credits <Money>{creditsInMoney(fields.target)}</Money>.
      </p>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <span className="flex items-center" style={{ fontSize: 13, color: palette.body }}>
          Monthly spending cap
          <span className="ml-3" style={{ fontFamily: fonts.mono, color: palette.secondary }}>
            $
          </span>
          <NumberField
            value={fields.cap}
            label="Monthly spending cap in dollars"
            disabled={busy}
            width={72}
            onChange={set('cap')}
          />
          <span style={{ fontFamily: fonts.mono, fontSize: 12, color: palette.secondary }}>/ month</span>
        </span>
        <KitButton tone="primary" small busy={busy} onClick={onSave}>
          Save
        </KitButton>
      </div>
      {error && <ErrorLine text={error} />}
    </SettingsFrame>
  );
}
