// The open consent cards in a plain column, until the toast host and the card stack draw them.
import { useCardSurface } from '../hooks/use-card-surface';
import { useOpenCards } from '../hooks/use-open-cards';
import { inDesktopShell } from '../hooks/use-shell';
import { GrantCard } from './grant-card';
import { MachineAccessCard } from './machine-access-card';

export function ConsentCards() {
  const { cards, answer, close } = useOpenCards();
  const surface = useCardSurface();
  if (!inDesktopShell() || cards.length === 0) return null;
  return (
    // Below the voice pill (70 px down, 28 px tall), with 12 px between.
    <div
      className="fixed left-1/2 z-40 flex w-[min(560px,calc(100vw-32px))] -translate-x-1/2 flex-col gap-2"
      style={{ top: 110 }}
    >
      {cards.map((card) =>
        card.type === 'app_grant' ? (
          <GrantCard
            key={card.notification.id}
            notification={card.notification}
            surface={surface}
            onAnswered={() => answer(card.notification.id)}
            onClose={() => close(card.notification.id)}
          />
        ) : (
          <MachineAccessCard
            key={card.notification.id}
            notification={card.notification}
            surface={surface}
            onAnswered={() => answer(card.notification.id)}
            onClose={() => close(card.notification.id)}
          />
        ),
      )}
    </div>
  );
}
