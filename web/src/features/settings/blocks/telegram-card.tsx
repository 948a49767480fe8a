// One Telegram connection: its state, and pausing, testing, a new key and removing.
import { KeyRound, Send, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { KitButton, SettingInput, StatusDot, hintText, monoCaption } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';
import { statusWord, type TelegramConnection } from '../api/telegram';

export interface CardActions {
  readonly onPause: (connection: TelegramConnection, paused: boolean) => void;
  readonly onTest: (connection: TelegramConnection) => void;
  readonly onReplaceKey: (connection: TelegramConnection, key: string) => Promise<boolean>;
  readonly onRemove: (connection: TelegramConnection) => void;
}

const shortDate = (at: string) => new Date(at).toLocaleDateString(undefined, { dateStyle: 'short' });

export function connectionLine(connection: TelegramConnection): string {
  const chat = `chat ${connection.chat_id_verified ? 'verified' : 'pending'}`;
  const last = connection.last_message_at ? ` · last message ${shortDate(connection.last_message_at)}` : '';
  return `${statusWord(connection.status)} · ${chat}${last}`;
}

export function TelegramCard({
  connection,
  busy,
  actions,
}: {
  connection: TelegramConnection;
  busy: boolean;
  actions: CardActions;
}) {
  const [keyOpen, setKeyOpen] = useState(false);
  const [key, setKey] = useState('');
  const paused = connection.status === 'paused';
  const replace = async () => {
    if (await actions.onReplaceKey(connection, key)) {
      setKey('');
      setKeyOpen(false);
    }
  };
  return (
    <article
      aria-label={connection.helper_name}
      className="flex flex-col gap-3 p-3"
      style={{ border: `1px solid ${palette.border}`, borderRadius: 9, background: 'rgba(255,255,255,0.025)' }}
    >
      <div className="flex items-center gap-3">
        <StatusDot
          on={connection.status === 'active'}
          color={connection.status === 'error' ? palette.red : palette.accent}
        />
        <div className="min-w-0 flex-1">
          <div className="flex items-baseline gap-2">
            <span style={{ fontFamily: fonts.sans, fontSize: 13, fontWeight: 600, color: palette.heading }}>
              {connection.helper_name}
            </span>
            <span style={monoCaption}>@{connection.bot_username}</span>
          </div>
          <div style={hintText}>{connectionLine(connection)}</div>
        </div>
        <div className="flex shrink-0 items-center gap-1.5">
          <KitButton small disabled={busy} onClick={() => actions.onPause(connection, !paused)}>
            {paused ? 'Resume' : 'Pause'}
          </KitButton>
          <KitButton small disabled={busy} title="Send a test message" onClick={() => actions.onTest(connection)}>
            <Send size={11} aria-hidden />
            Test
          </KitButton>
          <KitButton small disabled={busy} title="Replace the key" onClick={() => setKeyOpen(!keyOpen)}>
            <KeyRound size={11} aria-hidden />
            Key
          </KitButton>
          <KitButton
            small
            tone="danger"
            disabled={busy}
            label={`Remove ${connection.helper_name}'s Telegram connection`}
            onClick={() => actions.onRemove(connection)}
          >
            <Trash2 size={12} aria-hidden />
          </KitButton>
        </div>
      </div>
      {keyOpen && (
        <div className="flex flex-col gap-1.5">
          <span style={hintText}>New key from @BotFather</span>
          <div className="flex items-center gap-2">
            <SettingInput
              type="password"
              mono
              value={key}
              onChange={setKey}
              placeholder="Paste the new key…"
              label="New Telegram key"
            />
            <KitButton small tone="primary" disabled={key.trim() === '' || busy} onClick={() => void replace()}>
              Replace
            </KitButton>
          </div>
        </div>
      )}
    </article>
  );
}
