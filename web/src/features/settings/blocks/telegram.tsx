// Phone connections: a Telegram connection per companion, so the user can reach
// them from anywhere.
import { useQueryClient } from '@tanstack/react-query';
import { Plus, Smartphone } from 'lucide-react';
import { useState } from 'react';
import {
  ErrorLine,
  KitButton,
  LoadingLine,
  SettingsFrame,
  StatusDot,
  bodyText,
  hintText,
} from '../../../components/settings-kit';
import { api } from '../../../lib/cloud/api';
import { ApiError } from '../../../lib/cloud/cloud-client';
import { TELEGRAM_KEY, usePhoneConnections, type TelegramConnection, type TestAnswer } from '../api/telegram';
import { TelegramCard, type CardActions } from './telegram-card';
import { TelegramForm, type NewConnection } from './telegram-form';

const TEST_FAILED = "The test message didn't go through.";

/** A test the cloud answered as not sent, with its reason. */
class TestNotSent extends Error {}

const detailOr = (error: unknown, fallback: string) =>
  error instanceof ApiError && error.detail ? error.detail : fallback;

/** The last failure, kept while its line closes. */
function FailureLine({ text, open, onDismiss }: { text: string; open: boolean; onDismiss: () => void }) {
  return (
    <div
      className="grid transition-[grid-template-rows,opacity] duration-200 motion-reduce:transition-opacity"
      style={{ gridTemplateRows: open ? '1fr' : '0fr', opacity: open ? 1 : 0 }}
      inert={!open}
    >
      <div className="flex min-h-0 items-center justify-between gap-3 overflow-hidden">
        {text !== '' && <ErrorLine text={text} />}
        <KitButton small onClick={onDismiss}>
          Dismiss
        </KitButton>
      </div>
    </div>
  );
}

export function TelegramBlock() {
  const queryClient = useQueryClient();
  const phone = usePhoneConnections();
  const [failure, setFailure] = useState({ text: '', open: false });
  const [formOpen, setFormOpen] = useState(false);
  const [connecting, setConnecting] = useState(false);
  const [working, setWorking] = useState<string | null>(null);

  const fail = (text: string) => setFailure({ text, open: true });
  const clearFailure = () => setFailure((last) => ({ ...last, open: false }));
  const reload = () => queryClient.invalidateQueries({ queryKey: TELEGRAM_KEY });

  /** Runs one change of a card; true when it went through. */
  async function change(connection: TelegramConnection, run: () => Promise<unknown>, failed: (e: unknown) => string) {
    setWorking(connection.id);
    try {
      await run();
      void reload();
      return true;
    } catch (error) {
      fail(failed(error));
      return false;
    } finally {
      setWorking(null);
    }
  }

  const actions: CardActions = {
    onPause: (connection, paused) =>
      void change(
        connection,
        () => api.telegramBots.update(connection.id, { status: paused ? 'paused' : 'active' }),
        () => "Couldn't change that — it's unchanged.",
      ),
    onTest: (connection) =>
      void change(
        connection,
        async () => {
          const answer = await api.telegramBots.test<TestAnswer>(connection.id);
          if (answer?.status !== 'test_sent') throw new TestNotSent(answer?.message || TEST_FAILED);
          clearFailure();
        },
        (error) => (error instanceof TestNotSent ? error.message : TEST_FAILED),
      ),
    onReplaceKey: (connection, key) =>
      change(
        connection,
        () => api.telegramBots.rotateToken(connection.id, key.trim()),
        (error) => detailOr(error, "Couldn't replace the key — the old one still stands."),
      ),
    onRemove: (connection) =>
      void change(
        connection,
        () => api.telegramBots.remove(connection.id),
        () => "Couldn't remove that connection — it's unchanged.",
      ),
  };

  async function connect({ helperId, key, chatId }: NewConnection): Promise<boolean> {
    setConnecting(true);
    try {
      await api.telegramBots.add({ helper_id: helperId, bot_token: key, chat_id: chatId || undefined });
      setFormOpen(false);
      void reload();
      return true;
    } catch (error) {
      fail(detailOr(error, "Couldn't connect that — check the key and try again."));
      return false;
    } finally {
      setConnecting(false);
    }
  }

  const data = phone.data;
  const canConnect = data !== undefined && data.connectable.length > 0 && !formOpen && !phone.isFetching;
  return (
    <SettingsFrame
      title="Telegram"
      icon={Smartphone}
      right={
        canConnect && (
          <KitButton small onClick={() => setFormOpen(true)}>
            <Plus size={11} aria-hidden />
            Connect Telegram
          </KitButton>
        )
      }
    >
      <p style={bodyText}>
        Reach Olvy from your phone. She gets her own Telegram connection, created with Telegram's @BotFather.
      </p>
      <FailureLine text={failure.text} open={failure.open} onDismiss={clearFailure} />
      {phone.isPending && <LoadingLine text="Checking your connections…" />}
      {phone.isError && <ErrorLine text="Couldn't load your Telegram connections." />}
      {data && data.connections.length === 0 && (
        <p style={hintText}>No phone connection yet — connect Olvy to Telegram to talk to her from anywhere.</p>
      )}
      {data?.connections.map((connection) => (
        <TelegramCard key={connection.id} connection={connection} busy={working === connection.id} actions={actions} />
      ))}
      {formOpen && data && (
        <TelegramForm
          companions={data.connectable}
          busy={connecting}
          onConnect={connect}
          onCancel={() => setFormOpen(false)}
        />
      )}
      {data && data.connections.length > 0 && data.connectable.length === 0 && (
        <p className="flex items-center gap-2" style={hintText}>
          <StatusDot on />
          Olvy is reachable from your phone
        </p>
      )}
    </SettingsFrame>
  );
}
