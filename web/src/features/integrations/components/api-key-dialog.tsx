// Connecting a toolkit that signs in with an API key instead of a sign-in page.
import { useQueryClient } from '@tanstack/react-query';
import { Check, Loader2 } from 'lucide-react';
import { useEffect, useEffectEvent, useState } from 'react';
import { Button, ModalFrame, SecretField } from '../../../components/ui';
import { userMessage } from '../../../lib/cloud/api-error';
import { integrationKeys } from '../../../lib/cloud/integrations';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useConnectWithApiKey } from '../api/integrations';

export const CLOSE_AFTER_CONNECT_MS = 1_500;

export function ApiKeyConnectDialog({
  toolkit,
  displayName,
  onClose,
  clock = systemClock,
}: {
  readonly toolkit: string;
  readonly displayName: string;
  readonly onClose: () => void;
  readonly clock?: Clock;
}) {
  const client = useQueryClient();
  const connect = useConnectWithApiKey(toolkit);
  const [key, setKey] = useState('');
  const trimmed = key.trim();
  const done = connect.isSuccess;
  // The latest close, so a render of the owner does not restart the countdown.
  const close = useEffectEvent(() => onClose());

  useEffect(() => {
    if (!done) return;
    const timer = clock.setTimeout(() => {
      close();
      void client.invalidateQueries({ queryKey: integrationKeys.list });
    }, CLOSE_AFTER_CONNECT_MS);
    return () => clock.clearTimeout(timer);
  }, [done, clock, client]);

  const submit = () => {
    if (trimmed === '' || connect.isPending || done) return;
    connect.mutate(trimmed);
  };

  return (
    <ModalFrame title={`Connect Olvy OS to ${displayName}`} onClose={onClose} width={440}>
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <SecretField
          label="API Key"
          autoFocus
          value={key}
          placeholder={`Paste your ${displayName} API key...`}
          onChange={(event) => setKey(event.target.value)}
        />
        <p className="text-[12px]" style={{ color: palette.muted }}>
          {`Find this in your ${displayName} account settings`}
        </p>
        {connect.isError && (
          <p role="alert" className="text-[13px]" style={{ color: palette.red }}>
            {userMessage(connect.error, 'Connection failed')}
          </p>
        )}
        {done ? (
          <p role="status" className="flex items-center gap-2 text-[13px]" style={{ color: palette.green }}>
            <Check size={15} aria-hidden /> {`${displayName} connected`}
          </p>
        ) : (
          <Button type="submit" disabled={trimmed === '' || connect.isPending}>
            {connect.isPending ? (
              <>
                <Loader2 size={14} className="animate-spin" aria-hidden /> Connecting...
              </>
            ) : (
              'Connect'
            )}
          </Button>
        )}
      </form>
    </ModalFrame>
  );
}
