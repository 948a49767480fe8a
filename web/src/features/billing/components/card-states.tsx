// The loading and failure lines every billing card shows in its place.
import { ErrorLine, KitButton, LoadingLine } from '../../../components/settings-kit';

export function ReadFailed({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <div className="flex flex-wrap items-center gap-3">
      <ErrorLine text={text} />
      <KitButton small onClick={onRetry}>
        Retry
      </KitButton>
    </div>
  );
}

export { LoadingLine };
