// The user's invite link, its sign-ups and the credits it earned.
import { useQuery } from '@tanstack/react-query';
import { Check, Copy, Gift } from 'lucide-react';
import { useEffect, useState } from 'react';
import { KitButton, SettingRow, SettingsFrame, bodyText, hintText } from '../../../components/settings-kit';
import { api } from '../../../lib/cloud/api';
import { fonts, palette } from '../../../lib/kit';

interface Invite {
  readonly invite_url: string;
  readonly signup_count: number;
  readonly earned_credits: number;
}

const COPIED_MS = 1_800;

export function InviteBlock() {
  const invite = useQuery({ queryKey: ['referral', 'invite'], queryFn: () => api.referral.myInvite<Invite>() });
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const data = invite.data;
  const copy = () => {
    if (!data) return;
    void navigator.clipboard.writeText(data.invite_url).then(() => setCopied(true));
  };
  return (
    <SettingsFrame title="Invite a friend" icon={Gift}>
      <p style={bodyText}>
        Share your link. When a friend creates an account through it, you both get credits — and you earn again on their
        first top-up.
      </p>
      {invite.isError ? (
        <p style={hintText}>Your invite link isn't loading right now — try again in a moment.</p>
      ) : (
        <SettingRow
          label="Your invite link"
          hint={
            data
              ? `${data.signup_count} signed up through it · ${Math.round(data.earned_credits)} credits earned`
              : 'Loading…'
          }
        >
          <span
            className="truncate"
            style={{ fontFamily: fonts.mono, fontSize: 12, maxWidth: 260, color: palette.heading }}
            title={data?.invite_url}
          >
            {data?.invite_url ?? '…'}
          </span>
          <KitButton small disabled={!data} onClick={copy}>
            {copied ? <Check size={11} aria-hidden /> : <Copy size={11} aria-hidden />}
            {copied ? 'Copied' : 'Copy'}
          </KitButton>
        </SettingRow>
      )}
    </SettingsFrame>
  );
}
