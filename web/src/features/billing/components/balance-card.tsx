// The balance: the total, the last day's spending, the pools and what is owed or expired.
import type { ComponentType } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { SettingsFrame, StatusDot, bigNumber, hintText, monoCaption } from '../../../components/settings-kit';
import { AnimatedFigure } from '../../../lib/billing/animated-figure';
import { formatCredits } from '../../../lib/billing/format';
import { palette, useOlvyAccent } from '../../../lib/kit';
import { walletQuery, type Wallet } from '../api/billing-queries';
import { poolSummary, type PoolShare } from '../hooks/credit-rules';
import { LoadingLine, ReadFailed } from './card-states';

/** What the buying side puts under the balance when work in flight is short of credits. */
export type ShortfallSlot = ComponentType<{
  readonly credits: number;
  readonly context: 'wallet_deficit';
  readonly onAccepted: () => void;
}>;

const positive = (value: number | undefined): value is number => typeof value === 'number' && value > 0;

function poolColour(pool: PoolShare, accent: string): string {
  if (pool.id === 'plan') return accent;
  return pool.id === 'purchased' ? palette.ember : palette.soft;
}

function Pools({ wallet, accent }: { wallet: Wallet; accent: string }) {
  const { pools, unspentPercent } = poolSummary(wallet.buckets);
  const shown = pools.filter((pool) => pool.share > 0);
  return (
    <div className="flex flex-col gap-2.5">
      <div className="flex items-baseline justify-between">
        <span style={monoCaption}>Unspent</span>
        <span data-unspent style={{ fontFamily: bigNumber.fontFamily, fontSize: 15, color: palette.heading }}>
          {unspentPercent}%
        </span>
      </div>
      <div aria-hidden style={{ height: 1, background: palette.border }} />
      <div
        role="img"
        aria-label={`${unspentPercent}% of granted credits unspent`}
        className="flex h-2 w-full gap-[2px] overflow-hidden rounded-full"
        style={{ background: 'rgba(255,255,255,0.06)' }}
      >
        {shown.map((pool) => (
          <span
            key={pool.id}
            data-segment={pool.id}
            style={{
              width: `${pool.share * 100}%`,
              background: poolColour(pool, accent),
              opacity: pool.remaining > 0 ? 1 : 0.35,
            }}
          />
        ))}
      </div>
      <ul className="flex flex-col gap-1">
        {pools.map((pool) => (
          <li key={pool.id} data-pool={pool.id} className="flex items-center gap-2" style={{ fontSize: 12.5 }}>
            <StatusDot on={pool.remaining > 0} color={poolColour(pool, accent)} />
            <span style={{ color: palette.body }}>{pool.label}</span>
            <span className="ml-auto" style={{ fontFamily: monoCaption.fontFamily, color: palette.secondary }}>
              {formatCredits(pool.remaining)} of {formatCredits(pool.granted)}
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function BalanceCard({ Shortfall }: { readonly Shortfall?: ShortfallSlot }) {
  const wallet = useQuery(walletQuery());
  const accent = useOlvyAccent();
  // An accepted offer clears the deficit; the offer stays to say what came of it.
  const [accepted, setAccepted] = useState<number | null>(null);
  const data = wallet.data;
  const shortfall = data && positive(data.deficit_credits) ? data.deficit_credits : accepted;
  return (
    <SettingsFrame title="Balance">
      {wallet.isPending || (wallet.isError && wallet.isFetching) ? (
        <LoadingLine text="Reading your balance…" />
      ) : !data ? (
        <ReadFailed text="Couldn't load your balance." onRetry={() => void wallet.refetch()} />
      ) : (
        <>
          <div className="flex flex-wrap items-end justify-between gap-3">
            <div>
              <div style={monoCaption}>Credits</div>
              <div data-total style={{ ...bigNumber, fontSize: 34, lineHeight: 1.1, color: palette.heading }}>
                <AnimatedFigure value={data.total_credits} />
              </div>
              <div style={hintText}>
                {positive(data.live_burn_24h_credits)
                  ? `${formatCredits(data.live_burn_24h_credits)} spent in the last 24 hours`
                  : 'Nothing spent in the last 24 hours'}
              </div>
            </div>
            <span className="flex items-center gap-2" style={{ ...hintText, fontSize: 11.5 }}>
              <StatusDot on color={palette.live} />
              Live · refreshes every minute
            </span>
          </div>
          <Pools wallet={data} accent={accent} />
          {positive(data.overdrawn_credits) ? (
            <p role="alert" style={{ ...hintText, color: palette.amber }}>
              You've used {formatCredits(data.overdrawn_credits)} credits more than you've received; top up to continue.
            </p>
          ) : positive(data.deficit_credits) ? (
            <p style={hintText}>
              {formatCredits(data.deficit_credits)} credits are reserved for work in flight — they'll free up or settle
              as those tasks finish.
            </p>
          ) : null}
          {positive(data.forfeited_credits) && (
            <p style={hintText}>{formatCredits(data.forfeited_credits)} expired and are no longer available.</p>
          )}
          {shortfall !== null && Shortfall && (
            <Shortfall
              key={shortfall}
              credits={shortfall}
              context="wallet_deficit"
              onAccepted={() => {
                setAccepted(shortfall);
                void wallet.refetch();
              }}
            />
          )}
        </>
      )}
    </SettingsFrame>
  );
}
