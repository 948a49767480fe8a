// Connecting a companion to Telegram with a key from @BotFather.
import { useState } from 'react';
import { KitButton, SettingInput, SettingSelect, hintText } from '../../../components/settings-kit';
import type { Helper } from '../../../lib/cloud/helpers';
import { fonts, palette } from '../../../lib/kit';

export interface NewConnection {
  readonly helperId: string;
  readonly key: string;
  readonly chatId: string;
}

const STEPS = [
  'Open Telegram and search for @BotFather.',
  'Send /newbot and follow the prompts.',
  'Copy the key it gives you and paste it above.',
  'Send any message to your new connection to link it.',
];

const fieldLabel = { fontFamily: fonts.sans, fontSize: 12.5, color: palette.body } as const;

export function TelegramForm({
  companions,
  busy,
  onConnect,
  onCancel,
}: {
  companions: readonly Helper[];
  busy: boolean;
  /** True when the connection was made. */
  onConnect: (fields: NewConnection) => Promise<boolean>;
  onCancel: () => void;
}) {
  const [helperId, setHelperId] = useState(companions[0]?.id ?? '');
  const [key, setKey] = useState('');
  const [chatId, setChatId] = useState('');
  const connect = async () => {
    if (await onConnect({ helperId, key: key.trim(), chatId: chatId.trim() })) {
      setKey('');
      setChatId('');
    }
  };
  return (
    <section
      aria-label="Connect Olvy to Telegram"
      className="flex flex-col gap-3 p-3.5"
      style={{ border: `1px solid ${palette.accent}`, borderRadius: 9, background: 'rgba(255,109,0,0.04)' }}
    >
      <h4 style={{ fontFamily: fonts.sans, fontSize: 13.5, fontWeight: 600, color: palette.heading }}>
        Connect Olvy to Telegram
      </h4>
      <label className="flex flex-col gap-1.5">
        <span style={fieldLabel}>Who</span>
        <SettingSelect
          label="Who"
          value={helperId}
          onChange={setHelperId}
          options={companions.map((companion) => ({ value: companion.id, label: companion.name }))}
        />
      </label>
      <div className="flex flex-col gap-1.5">
        <span style={fieldLabel}>Key from @BotFather</span>
        <SettingInput
          type="password"
          mono
          value={key}
          onChange={setKey}
          label="Telegram key"
          placeholder="123456789:ABCdefGhIJKlmNoPQRstUVwxyZ"
        />
      </div>
      <div className="flex flex-col gap-1.5">
        <span style={fieldLabel}>
          Your Telegram chat ID <span style={{ color: palette.muted }}>(optional — found from your first message)</span>
        </span>
        <SettingInput mono value={chatId} onChange={setChatId} label="Telegram chat ID" placeholder="123456789" />
      </div>
      <div className="flex items-center gap-2">
        <KitButton tone="primary" disabled={key.trim() === ''} busy={busy} onClick={() => void connect()}>
          {busy ? 'Connecting…' : 'Connect'}
        </KitButton>
        <KitButton onClick={onCancel}>Cancel</KitButton>
      </div>
      <div className="flex flex-col gap-1">
        <span style={{ ...hintText, color: palette.body }}>How to get a key</span>
        <ol className="flex list-decimal flex-col gap-0.5 pl-5" style={hintText}>
          {STEPS.map((step) => (
            <li key={step}>{step}</li>
          ))}
        </ol>
      </div>
    </section>
  );
}
