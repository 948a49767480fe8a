// The "channels" section: what Olvy tells the person about, and where, and
// reaching her from a phone.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Bell, Send } from 'lucide-react';
import { useRef, useState } from 'react';
import {
  CollapsibleSection,
  Divider,
  ErrorLine,
  KitButton,
  LoadingLine,
  SectionLabel,
  SegmentedControl,
  SettingRow,
  ToggleSwitch,
} from '../../../components/settings-kit';
import { api } from '../../../lib/cloud/api';
import { settingsKeys } from '../api/manner';
import { TelegramBlock } from '../blocks/telegram';

type SwitchKey = 'in_app_enabled' | 'push_enabled' | 'portal_activity' | 'usage_warnings';
type Digest = 'daily' | 'weekly' | 'none';
type NotificationSettings = Partial<Record<SwitchKey, unknown>> & { email_digest?: unknown };

const SWITCHES: readonly { key: SwitchKey; label: string; hint: string }[] = [
  { key: 'in_app_enabled', label: 'In the app', hint: "The toasts and the drawer's activity as work finishes." },
  { key: 'push_enabled', label: 'On your devices', hint: "Push notifications wherever you're signed in." },
  { key: 'portal_activity', label: 'Work finishing', hint: 'A note when Olvy finishes something you asked for.' },
  { key: 'usage_warnings', label: 'Running low on credits', hint: 'A warning before your credits run out mid-job.' },
];

const DIGESTS: readonly { value: Digest; label: string }[] = [
  { value: 'daily', label: 'Daily' },
  { value: 'weekly', label: 'Weekly' },
  { value: 'none', label: 'Never' },
];

export const CHANGE_FAILED = "Couldn't change that — it's unchanged. Try again.";

const notificationsQuery = () => ({
  queryKey: settingsKeys.notifications,
  queryFn: () => api.user.getNotifications<NotificationSettings | null>(),
  staleTime: 30_000,
});

export function ChannelsPane() {
  return (
    <div className="flex flex-col gap-4">
      <SectionLabel icon={Bell} text="What she tells you about" />
      <NotificationsFrame />
      <Divider />
      <CollapsibleSection title="Telegram" icon={Send} summary="Reach Olvy from your phone">
        <TelegramBlock />
      </CollapsibleSection>
    </div>
  );
}

function NotificationsFrame() {
  const client = useQueryClient();
  const settings = useQuery(notificationsQuery());
  const [failed, setFailed] = useState(false);
  const [changing, setChanging] = useState(false);
  // A second click before the first change re-renders the controls must not send again.
  const busy = useRef(false);

  if (settings.isPending) return <LoadingLine text="Reading your notification settings…" />;
  if (settings.isError || settings.data === null || typeof settings.data !== 'object') {
    return (
      <div className="settings-frame flex flex-col gap-3">
        <ErrorLine text="Couldn't read your notification settings." />
        <div>
          <KitButton small onClick={() => void settings.refetch()}>
            Try again
          </KitButton>
        </div>
      </div>
    );
  }

  const change = async (fields: NotificationSettings) => {
    if (busy.current) return;
    busy.current = true;
    setChanging(true);
    try {
      const answer = await api.user.updateNotifications<NotificationSettings | null>(fields);
      setFailed(false);
      if (answer !== null && typeof answer === 'object') client.setQueryData(settingsKeys.notifications, answer);
      else await settings.refetch();
    } catch {
      setFailed(true);
      await settings.refetch();
    } finally {
      busy.current = false;
      setChanging(false);
    }
  };

  const data = settings.data;
  const digest = DIGESTS.some((option) => option.value === data.email_digest) ? (data.email_digest as Digest) : null;

  return (
    <div className="settings-frame flex flex-col gap-3">
      {SWITCHES.map(({ key, label, hint }) => (
        <SettingRow key={key} label={label} hint={hint}>
          <ToggleSwitch
            label={label}
            enabled={data[key] === true}
            disabled={changing}
            onClick={() => void change({ [key]: data[key] !== true })}
          />
        </SettingRow>
      ))}
      <Divider />
      <SettingRow label="Email summary" hint="One email with what happened while you were away.">
        <SegmentedControl
          label="Email summary"
          value={digest}
          options={DIGESTS}
          disabled={changing}
          onChange={(value) => void change({ email_digest: value })}
        />
      </SettingRow>
      {failed && <ErrorLine text={CHANGE_FAILED} />}
    </div>
  );
}
